/*
 * Hands out the tasks that render the black-and-white film and states how much photo each tile
 * reads. The margin comes from the same function and arguments that the task passes to StartTile;
 * the two must stay alike, or a task would work on another rectangle than the one announced here.
 */
#include "render/blackandwhite/BlackAndWhiteMainRenderStage.h"

#include "render/blackandwhite/BlackAndWhiteMainRenderStageTask.h"
#include "render/framework/CreateTileTasks.h"
#include "render/steps/EffectSizes.h"

template <typename T>
std::vector<typename RenderStage<T>::TaskPointer> BlackAndWhiteMainRenderStage<T>::CreateTasks(
    int /*tileCount*/, RenderContext<T>* context)
{
    return CreateRenderTileTask<BlackAndWhiteMainRenderStageTask<T>>(this, context);
}

template <typename T>
void BlackAndWhiteMainRenderStage<T>::GetInputRect(const IntRect& tile, const IntRect& /*scaledInputBoundsRect*/,
                                                   RenderContext<T>* context, const IntPoint& /*imageSize*/,
                                                   IntRect& inputRect)
{
    inputRect = tile.Inflated(BlackAndWhiteRenderMargin(*context->parameters, context->imageRect, context->inverseScale));
}

template class BlackAndWhiteMainRenderStage<unsigned char>;
template class BlackAndWhiteMainRenderStage<unsigned short>;
template class BlackAndWhiteMainRenderStage<float>;

/*
 * Hands a render's film work to ColorFilmMainRenderStageTask and reports how much input a tile
 * needs. The input rectangle and the task's working image both grow by ColorFilmRenderMargin with
 * the same arguments, so the two calls must change together or the task would read beyond the
 * input it asked for.
 */
#include "render/colorfilm/ColorFilmMainRenderStage.h"

#include "render/colorfilm/ColorFilmMainRenderStageTask.h"
#include "render/framework/CreateTileTasks.h"
#include "render/steps/EffectSizes.h"

template <typename T>
std::vector<typename RenderStage<T>::TaskPointer> ColorFilmMainRenderStage<T>::CreateTasks(
    int /*tileCount*/,
                                                                                            RenderContext<T>* context)
{
    return CreateRenderTileTask<ColorFilmMainRenderStageTask<T>>(this, context);
}

template <typename T>
void ColorFilmMainRenderStage<T>::GetInputRect(const IntRect& tile, const IntRect& /*scaledInputBoundsRect*/,
                                               RenderContext<T>* context, const IntPoint& /*imageSize*/,
                                               IntRect& inputRect)
{
    inputRect = tile.Inflated(ColorFilmRenderMargin(*context->parameters, context->imageRect, context->scaledFilterRect,
                                                     context->inverseScale));
}

// The header declares these three extern, so their code has to be generated here.
template class ColorFilmMainRenderStage<unsigned char>;
template class ColorFilmMainRenderStage<unsigned short>;
template class ColorFilmMainRenderStage<float>;

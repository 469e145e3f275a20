/*
 * Supplies the single loading task that runs ahead of the tile tasks, and answers the framework's
 * questions about input area and progress for it.
 */
#include "render/colorfilm/SetupRenderStage.h"

#include <boost/make_shared.hpp>

#include "render/colorfilm/SetupRenderStageTask.h"
#include "render/steps/EffectSizes.h"

template <typename T>
std::vector<typename RenderStage<T>::TaskPointer> SetupRenderStage<T>::CreateTasks(int /*tileCount*/,
                                                                                    RenderContext<T>* context)
{
    // The image pointer is null because the task works only on the pipeline's compositions.
    return {boost::make_shared<SetupRenderStageTask<T>>(this, context, boost::shared_ptr<Image<T>>())};
}

template <typename T>
void SetupRenderStage<T>::GetInputRect(const IntRect& tile, const IntRect& /*scaledInputBoundsRect*/,
                                       RenderContext<T>* context, const IntPoint& /*imageSize*/, IntRect& inputRect)
{
    // The same function and arguments as the pipeline's Margin, so the two must change together.
    // The result is not clipped to the input bounds here and may reach past them.
    inputRect = tile.Inflated(ColorFilmRenderMargin(*context->parameters, context->imageRect, context->scaledFilterRect,
                                                     context->inverseScale));
}

template <typename T>
double SetupRenderStage<T>::GetProgressWeight(RenderContext<T>* /*context*/)
{
    return 0.0;
}

template class SetupRenderStage<unsigned char>;
template class SetupRenderStage<unsigned short>;
template class SetupRenderStage<float>;

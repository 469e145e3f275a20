/*
 * Sets up the black-and-white render as a single stage and answers what has to be known
 * beforehand: tile edge, margin and working memory. These answers must follow what the stage and
 * its task really do, since nothing here checks them against each other.
 */
#include "render/blackandwhite/BlackAndWhiteRenderPipeline.h"

#include <boost/make_shared.hpp>

#include "render/blackandwhite/BlackAndWhiteMainRenderStage.h"
#include "render/framework/SpeedPreferenceTileEdge.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/EffectSizes.h"

namespace {
// The smallest render tile, at "Favor Speed Factor" 0.
constexpr int SmallestTileEdge = 1500;
}

template <typename T>
BlackAndWhiteRenderPipeline<T>::BlackAndWhiteRenderPipeline()
{
    this->stages.push_back(boost::make_shared<BlackAndWhiteMainRenderStage<T>>(this));
}

template <typename T>
int BlackAndWhiteRenderPipeline<T>::TileEdge() const
{
    return SpeedPreferenceTileEdge(SmallestTileEdge);
}

template <typename T>
int BlackAndWhiteRenderPipeline<T>::Margin(const ParameterMap& parameters, const IntRect& imageRect,
                                           const IntRect& /*scaledRect*/, double inverseScale) const
{
    // The stage's GetInputRect and the task's Run take their margin from this same function, so a
    // change belongs there and not here.
    return BlackAndWhiteRenderMargin(parameters, imageRect, inverseScale);
}

template <typename T>
StepMemory BlackAndWhiteRenderPipeline<T>::WorkingMemory(const ParameterMap& parameters) const
{
    // The first term stands for the grey float working image; another large buffer in the task
    // would need its own term.
    return StepMemory{1.0, 0} + BlurSharpenAndHalationMemory(parameters);
}

template class BlackAndWhiteRenderPipeline<unsigned char>;
template class BlackAndWhiteRenderPipeline<unsigned short>;
template class BlackAndWhiteRenderPipeline<float>;

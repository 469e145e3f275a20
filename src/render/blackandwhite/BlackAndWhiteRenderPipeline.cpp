#include "render/blackandwhite/BlackAndWhiteRenderPipeline.h"

#include <boost/make_shared.hpp>

#include "render/blackandwhite/BlackAndWhiteMainRenderStage.h"
#include "render/framework/SpeedPreferenceTileEdge.h"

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
std::vector<IntRect> BlackAndWhiteRenderPipeline<T>::GetTiles(const IntRect& rect)
{
    return rect.SplitIntoFixedSizeTiles(SpeedPreferenceTileEdge(SmallestTileEdge));
}

template class BlackAndWhiteRenderPipeline<unsigned char>;
template class BlackAndWhiteRenderPipeline<unsigned short>;
template class BlackAndWhiteRenderPipeline<float>;

#include "render/colorfilm/ColorFilmRenderPipeline.h"

#include <boost/make_shared.hpp>

#include "render/colorfilm/ColorFilmMainRenderStage.h"
#include "render/colorfilm/SetupRenderStage.h"
#include "render/framework/SpeedPreferenceTileEdge.h"

namespace {
// The smallest render tile, at "Favor Speed Factor" 0.
constexpr int SmallestTileEdge = 1000;
}

template <typename T>
ColorFilmRenderPipeline<T>::ColorFilmRenderPipeline()
{
    this->stages.push_back(boost::make_shared<SetupRenderStage<T>>(this));
    this->stages.push_back(boost::make_shared<ColorFilmMainRenderStage<T>>(this));
}

template <typename T>
std::vector<IntRect> ColorFilmRenderPipeline<T>::GetTiles(const IntRect& rect)
{
    return rect.SplitIntoFixedSizeTiles(SpeedPreferenceTileEdge(SmallestTileEdge));
}

template <typename T>
QStringList ColorFilmRenderPipeline<T>::LeftOut() const
{
    return textureAndFrameLayers.LeftOut() + multipleExposureLayers.LeftOut() + lightLeakLayers.LeftOut();
}

template <typename T>
QStringList ColorFilmRenderPipeline<T>::ReadInPart() const
{
    return textureAndFrameLayers.ReadInPart() + multipleExposureLayers.ReadInPart() + lightLeakLayers.ReadInPart();
}

template <typename T>
void ColorFilmRenderPipeline<T>::LetGoOfKeptPictures()
{
    for (LayerComposition* composition : {&textureAndFrameLayers, &multipleExposureLayers, &lightLeakLayers})
        composition->LetGoOfTextures();
}

template <typename T>
bool ColorFilmRenderPipeline<T>::LaysLayers(int, const ParameterMap&) const
{
    return true;
}

template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;

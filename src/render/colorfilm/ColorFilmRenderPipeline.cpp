#include "render/colorfilm/ColorFilmRenderPipeline.h"

#include <boost/make_shared.hpp>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/colorfilm/ColorFilmMainRenderStage.h"
#include "render/colorfilm/SetupRenderStage.h"
#include "render/framework/SpeedPreferenceTileEdge.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyImageResize.h"
#include "render/steps/EffectSizes.h"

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
int ColorFilmRenderPipeline<T>::TileEdge() const
{
    return SpeedPreferenceTileEdge(SmallestTileEdge);
}

template <typename T>
int ColorFilmRenderPipeline<T>::Margin(const ParameterMap& parameters, const IntRect& imageRect,
                                       const IntRect& scaledRect, double inverseScale) const
{
    return ColorFilmRenderMargin(parameters, imageRect, scaledRect, inverseScale);
}

template <typename T>
StepMemory ColorFilmRenderPipeline<T>::WorkingMemory(const ParameterMap& parameters) const
{
    StepMemory passes;
    if (RunsSteps(ParameterCodes::LensControlEnabled, parameters))
        passes = BlurSharpenAndHalationMemory(parameters);
    if (RunsSteps(ParameterCodes::FrameControlEnabled, parameters))
        passes = StepMemory::Larger(passes, ImageResizeMemory(parameters));
    StepMemory memory = StepMemory{1.0, 0} + passes;
    // As the setup stage reads them: multiple exposures name the user's own photos.
    const struct
    {
        int code;
        LayerAbsolutePaths absolutePaths;
    } compositions[] = {
        {ParameterCodes::TextureAndFrameLayers, LayerAbsolutePaths::Refused},
        {ParameterCodes::MultipleExposureLayers, LayerAbsolutePaths::Allowed},
        {ParameterCodes::LightLeaksLayers, LayerAbsolutePaths::Refused},
    };
    for (const auto& composition : compositions) {
        if (!LaysLayers(composition.code, parameters))
            continue;
        LayerComposition layers;
        layers.FromString(GetStringParameter(parameters, composition.code));
        const std::uint64_t textures = layers.TextureBytes(composition.absolutePaths);
        memory.fixedBytes += textures;
        memory.readBytes += textures;
    }
    return memory;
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

template <typename T>
bool ColorFilmRenderPipeline<T>::RunsSteps(int, const ParameterMap&) const
{
    return true;
}

template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;

/*
 * Sets up the two stages and accounts for memory in two ways. WorkingMemory predicts from the
 * parameters alone, parsing the layer texts into temporary compositions, while KeptPictures
 * measures the textures the three member compositions hold. The prediction asks LaysLayers and
 * RunsSteps, so a derived pipeline that switches groups off changes it by overriding those two.
 * KeptPictures and LetGoOfKeptPictures walk compositions that have no lock, so the registration
 * calls both through renders.WhileNone.
 */
#include "render/colorfilm/ColorFilmRenderPipeline.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <map>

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
    // Setup goes first because the main stage reads the compositions it fills.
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
    // The working image exists beside whichever pass is running, so it is added to the larger pass
    // rather than compared with it.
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
        // A local composition, so that an estimate leaves the pipeline's own layers and their
        // loaded textures alone.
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
    // Plain concatenation: an entry reported by two compositions appears twice.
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
MemoryNeed ColorFilmRenderPipeline<T>::KeptPictures() const
{
    // Layers that show one file share its texture: it goes once every one of them lets go,
    // and only where nothing else holds it.
    struct Holders
    {
        long layers = 0;
        long all = 0;
        std::uint64_t bytes = 0;
    };
    std::map<const Image<unsigned char>*, Holders> textures;
    for (const LayerComposition* composition : {&textureAndFrameLayers, &multipleExposureLayers, &lightLeakLayers}) {
        for (const boost::shared_ptr<SingleLayer>& layer : composition->layers) {
            if (!layer->textureLoaded || !layer->texture)
                continue;
            // A reference to the image, because a copy of the shared pointer would raise the
            // use_count read below and make the texture look held elsewhere.
            const Image<unsigned char>& texture = *layer->texture;
            Holders& holders = textures[&texture];
            ++holders.layers;
            // Assigned, not summed: use_count already covers every owner, whichever layer it is
            // read through.
            holders.all = layer->texture.use_count();
            // Both factors are widened before multiplying, as 60000 bytes by 40000 rows is 2.4
            // billion and overflows an int. Negative values become 0 first, since the cast would
            // turn them into huge sizes.
            holders.bytes = static_cast<std::uint64_t>(std::max(texture.buffer.rowBytes, 0))
                            * static_cast<std::uint64_t>(std::max(texture.Bounds().Height(), 0));
        }
    }
    MemoryNeed kept;
    for (const auto& [texture, holders] : textures) {
        (void)texture;
        // Two layers sharing a texture with no other owner give 2 and 2, and its bytes count once;
        // a third owner elsewhere gives 2 and 3, and letting go would free nothing.
        if (holders.layers != holders.all)
            continue;
        kept.mapped += holders.bytes;
        kept.resident += holders.bytes;
    }
    return kept;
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

// The member bodies are visible only here and the header declares these instances extern, so
// another sample type needs its own line in both places.
template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;

/*
 * Darkens or lightens a working image toward the edges of the rendered region. The parameters are
 * read once into a settings struct and turned into an outline (centre, scale per axis, feather,
 * squareness) and two seeded noise fields, which ApplyEdgeFalloff then applies to the image. The
 * geometry comes from the context's whole region and not from the working image's own bounds, so
 * tiles of one render share the same outline.
 */
#include "render/steps/ApplyVignette.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/noise/NoiseField.h"
#include "render/steps/ApplyEdgeFalloff.h"
#include "render/steps/ApplyVignetteInternal.h"

namespace {

constexpr int WobbleGradientCount = 256;

// What the vignette reads of the parameters, once per call.
struct VignetteSettings
{
    explicit VignetteSettings(const ParameterMap& parameters)
        : amount(static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::VignetteAmount)) * 0.01f),
          size(GetIntParameter(parameters, ParameterCodes::VignetteSize)),
          squareness(GetIntParameter(parameters, ParameterCodes::VignetteSquareness)),
          feather(GetIntParameter(parameters, ParameterCodes::VignetteFeather)),
          distortionAmount(GetIntParameter(parameters, ParameterCodes::VignetteDistortionAmount)),
          distortionSize(GetIntParameter(parameters, ParameterCodes::VignetteDistortionSize)),
          seed(GetIntParameter(parameters, ParameterCodes::RandomSeed))
    {}

    // -1 to 1: positive darkens, negative lightens.
    float amount;
    int size;
    int squareness;
    int feather;
    int distortionAmount;
    int distortionSize;
    int seed;
};

} // namespace

template <typename T>
void ApplyVignette(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const VignetteSettings settings(*context.parameters);
    // Returns before any noise field is built; the narrow band around 0 stands in for an exact
    // float comparison.
    if (settings.amount >= -1e-7f && settings.amount <= 1e-7f)
        return;
    const IntRect& region = context.scaledFilterRect;

    EdgeFalloffParams falloff;
    // Halved in integers: a region from 0 to 401 gets its centre at 200.
    falloff.centerX = (region.left + region.right) / 2;
    falloff.centerY = (region.top + region.bottom) / 2;
    const float size = VignetteSizeFactor(settings.size);
    // Each axis is divided by its own half side, so the outline follows the region's aspect: with
    // a size factor of 1 and a width of 400, the scale is 1/200 and an offset of 200 pixels
    // becomes 1.
    falloff.scaleX = size / (static_cast<float>(region.Width()) * 0.5f);
    falloff.scaleY = size / (static_cast<float>(region.Height()) * 0.5f);
    falloff.rotationSin = 0.0f;
    falloff.rotationCos = 1.0f;
    falloff.feather = VignetteFeather(settings.feather);
    falloff.amount = settings.amount;
    falloff.squareness = static_cast<float>(settings.squareness) * 0.01f;

    // The wobble is sized at full resolution and shrinks with the render scale, so a
    // preview and the full-size render show the same outline.
    const float scale = static_cast<float>(context.inverseScale);
    const float cellSize = VignetteWobbleCellSize(context.filterRect, settings.distortionSize);
    // The strength is a share of the cell size, brought to rendered pixels: amount 50, cell size
    // 100 and scale 2 give 0.15 * 100 / 2 = 7.5.
    const float wobble = static_cast<float>(settings.distortionAmount) * 0.003f * cellSize / scale;
    const IntRect& wrap = context.inputBoundsRect;
    const int seed = settings.seed;
    NoiseField<float> wobbleX(false, wrap.Width(), wrap.Height(), WobbleGradientCount, seed);
    wobbleX.Initialize(cellSize, cellSize, wobble, seed, scale, true);
    // The next seed keeps this field from being seeded like the first.
    NoiseField<float> wobbleY(false, wrap.Width(), wrap.Height(), WobbleGradientCount, seed + 1);
    wobbleY.Initialize(cellSize, cellSize, wobble, seed + 1, scale, true);

    ApplyEdgeFalloff(work, region, wobbleX, wobbleY, falloff, progress, context.abortTester);
}

template void ApplyVignette(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyVignette(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyVignette(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

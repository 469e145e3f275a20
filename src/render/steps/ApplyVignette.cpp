#include "render/steps/ApplyVignette.h"

#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "render/noise/NoiseField.h"
#include "render/steps/ApplyEdgeFalloff.h"

namespace {

constexpr int VignetteAmount = FourCharCode("QJva");
constexpr int VignetteSize = FourCharCode("QJvs");
constexpr int VignetteSquareness = FourCharCode("QJrn");
constexpr int VignetteFeatherCode = FourCharCode("QJvf");
constexpr int DistortionAmount = FourCharCode("QJda");
constexpr int DistortionSize = FourCharCode("QJds");
constexpr int RandomSeed = FourCharCode("RndS");

constexpr int WobbleGradientCount = 256;

} // namespace

template <typename T>
void ApplyVignette(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const ParameterMap& parameters = *context.parameters;
    const float amount = static_cast<float>(GetDoubleParameter(parameters, VignetteAmount)) * 0.01f;
    if (amount >= -1e-7f && amount <= 1e-7f)
        return;
    const int seed = GetIntParameter(parameters, RandomSeed);
    const IntRect& region = context.scaledFilterRect;

    EdgeFalloffParams falloff;
    falloff.centerX = (region.left + region.right) / 2;
    falloff.centerY = (region.top + region.bottom) / 2;
    const float size = VignetteSizeFactor(GetIntParameter(parameters, VignetteSize));
    falloff.scaleX = size / (static_cast<float>(region.Width()) * 0.5f);
    falloff.scaleY = size / (static_cast<float>(region.Height()) * 0.5f);
    falloff.rotationSin = 0.0f;
    falloff.rotationCos = 1.0f;
    falloff.feather = VignetteFeather(GetIntParameter(parameters, VignetteFeatherCode));
    falloff.amount = amount;
    falloff.squareness = static_cast<float>(GetIntParameter(parameters, VignetteSquareness)) * 0.01f;

    // The wobble is sized at full resolution and shrinks with the render scale, so a
    // preview and the full-size render show the same outline.
    const float scale = static_cast<float>(context.inverseScale);
    const float cellSize = VignetteWobbleCellSize(context.filterRect, GetIntParameter(parameters, DistortionSize));
    const float wobble = static_cast<float>(GetIntParameter(parameters, DistortionAmount)) * 0.003f * cellSize / scale;
    const IntRect& wrap = context.inputBoundsRect;
    NoiseField<float> wobbleX(false, wrap.Width(), wrap.Height(), WobbleGradientCount, seed);
    wobbleX.Initialize(cellSize, cellSize, wobble, seed, scale, true);
    NoiseField<float> wobbleY(false, wrap.Width(), wrap.Height(), WobbleGradientCount, seed + 1);
    wobbleY.Initialize(cellSize, cellSize, wobble, seed + 1, scale, true);

    ApplyEdgeFalloff(work, region, wobbleX, wobbleY, falloff, progress, context.abortTester);
}

template void ApplyVignette(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyVignette(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyVignette(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

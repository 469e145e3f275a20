#pragma once

#include <algorithm>

#include "parameters/ParameterMap.h"
#include "render/curves/BiasCurve.h"
#include "render/framework/RenderContext.h"
#include "render/pixels/FloatLanes.h"

// What the colour and the black-and-white grain share: how much grain each tone range
// gets, how rough it is and how large. Both films read the same parameters, so a setting
// moved between them keeps its grain.

// Smooth step from 0 below low to 1 above high. Floats is float for one pixel or
// FloatLanes for a group of pixels, each lane with the one pixel's arithmetic.
template <typename Floats>
inline Floats GrainRamp(float low, float high, Floats v)
{
    const Floats u = (v - low) / (high - low);
    const Floats smooth = u * u * (3.0f - 2.0f * u);
    return v < Splat<Floats>(low) ? Splat<Floats>(0.0f) : (v > Splat<Floats>(high) ? Splat<Floats>(1.0f) : smooth);
}

// How much grain a pixel of brightness v gets: shadows peak at 0, midtones at 0.5,
// highlights at 1, each fading out half a unit away.
template <typename Floats>
inline Floats GrainToneWeight(float shadows, float midtones, float highlights, Floats v)
{
    return shadows * (GrainRamp(-0.5f, 0.0f, v) - GrainRamp(0.0f, 0.5f, v))
           + midtones * (GrainRamp(0.0f, 0.5f, v) - GrainRamp(0.5f, 1.0f, v))
           + highlights * (GrainRamp(0.5f, 1.0f, v) - GrainRamp(1.0f, 1.5f, v));
}

// Amount of grain in one tone range, from its percent, Push Processing (which raises it)
// and Grain Strength percent.
inline float GrainToneAmount(double tonePercent, double pushProcessing, double strengthPercent)
{
    const float raised = static_cast<float>(tonePercent * 0.01) + static_cast<float>(pushProcessing / 3.0) * 0.2f;
    return std::clamp(raised, 0.0f, 1.0f) * static_cast<float>(strengthPercent * 0.01);
}

// Roughness 0..1 from its percent; push processing makes grain rougher.
inline float GrainRoughness(double roughnessPercent, double pushProcessing)
{
    const float raised = static_cast<float>(roughnessPercent * 0.01) + static_cast<float>(pushProcessing / 3.0) * 0.3f;
    return std::clamp(raised, 0.0f, 1.0f);
}

// Brightness grain scale for a roughness: 0.3 at roughness 0.5.
inline float GrainBrightnessScale(float roughness)
{
    // 0.3 one single-precision step low, as the look was tuned with it.
    constexpr float RoughnessShare = 0.29999998f;
    return 0.3f / ((roughness * RoughnessShare + 0.35f) * 2.0f);
}

// The odd contrast curve of noise values through (0, 0), (0.5, b) and (1, 1): rough
// grain (large b) pushes values toward +-1, smooth grain toward 0.
class GrainRoughnessCurve
{
public:
    explicit GrainRoughnessCurve(float roughness) : curve(BiasCurve::ThroughMidpoint(roughness * 0.6f + 0.2f)) {}

    // For float or FloatLanes (each lane alone).
    template <typename Floats>
    Floats operator()(Floats t) const
    {
        const auto positive = t >= Splat<Floats>(0.0f);
        const Floats bent = curve.Apply(positive ? t : -t);
        return positive ? bent : -bent;
    }

private:
    BiasCurve curve;
};

// The grain amounts of the three tone ranges and the roughness, read from the parameters
// ("Shadow", "Midtone", "Highlight", "Roughness", each raised by "Push Processing").
float GetShadowGrainAmount(const ParameterMap& parameters);
float GetMidtoneGrainAmount(const ParameterMap& parameters);
float GetHighlightGrainAmount(const ParameterMap& parameters);
float GetGrainRoughness(const ParameterMap& parameters);

// What a grain step reads of the parameters, once per call. A grain finer than a rendered
// pixel keeps one pixel of noise and weakens by the fraction it covers, so a reduced
// preview shows weaker grain, not aliased grain.
struct GrainTones
{
    template <typename T>
    explicit GrainTones(const RenderContext<T>& context)
        : GrainTones(*context.parameters, context.inverseScale, context.imageRect)
    {
    }
    GrainTones(const ParameterMap& parameters, double inverseScale, const IntRect& imageRect);

    // Whether any tone range gets grain at all.
    bool Any() const { return shadows != 0.0f || midtones != 0.0f || highlights != 0.0f; }

    // In rendered pixels, at least 1.
    float grainSize;
    // The tone amounts, weakened for grain finer than a pixel.
    float shadows;
    float midtones;
    float highlights;
    float roughness;
};

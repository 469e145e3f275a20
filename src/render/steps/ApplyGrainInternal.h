#pragma once

#include <algorithm>
#include <cmath>

#include "parameters/ParameterMap.h"

// The grain's arithmetic, apart from the step so that tests can check it.

// Smooth step from 0 below low to 1 above high.
inline float GrainRamp(float low, float high, float v)
{
    if (v < low)
        return 0.0f;
    if (v > high)
        return 1.0f;
    const float u = (v - low) / (high - low);
    return u * u * (3.0f - 2.0f * u);
}

// How much grain a pixel of brightness v gets: shadows peak at 0, midtones at 0.5,
// highlights at 1, each fading out half a unit away.
inline float GrainToneWeight(float shadows, float midtones, float highlights, float v)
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
    explicit GrainRoughnessCurve(float roughness)
    {
        const float b = roughness * 0.6f + 0.2f;
        identity = std::fabs(b - 0.5f) < 1e-5f;
        if (!identity) {
            c = b * 0.5f / (b - 0.5f);
            k = (c - 1.0f) * c;
        }
    }

    float operator()(float t) const
    {
        if (identity)
            return t;
        if (t >= 0.0f)
            return std::clamp(k / ((1.0f - c) - t) + c, 0.0f, 1.0f);
        return -std::clamp(k / ((1.0f - c) + t) + c, 0.0f, 1.0f);
    }

private:
    bool identity = true;
    float c = 0.0f;
    float k = 0.0f;
};

// The grain amounts of the three tone ranges and the roughness, read from the parameters
// ("Shadow", "Midtone", "Highlight", "Roughness", each raised by "Push Processing").
float GetShadowGrainAmount(const ParameterMap& parameters);
float GetMidtoneGrainAmount(const ParameterMap& parameters);
float GetHighlightGrainAmount(const ParameterMap& parameters);
float GetGrainRoughness(const ParameterMap& parameters);

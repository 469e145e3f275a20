/*
 * Reads the grain parameters and hands them to the formulas in the header. The constructor gathers
 * the results once, so that a grain step need not look them up again.
 */
#include "render/steps/GrainTones.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/steps/EffectSizes.h"

namespace {

// The three tone ranges differ only in the code of their percent; push processing and strength are
// common to them.
float ToneAmount(const ParameterMap& parameters, int code)
{
    return GrainToneAmount(GetDoubleParameter(parameters, code),
                           GetDoubleParameter(parameters, ParameterCodes::PushProcessing),
                           GetDoubleParameter(parameters, ParameterCodes::GrainStrength));
}

} // namespace

float GetShadowGrainAmount(const ParameterMap& parameters)
{
    return ToneAmount(parameters, ParameterCodes::GrainShadow);
}

float GetMidtoneGrainAmount(const ParameterMap& parameters)
{
    return ToneAmount(parameters, ParameterCodes::GrainMidtone);
}

float GetHighlightGrainAmount(const ParameterMap& parameters)
{
    return ToneAmount(parameters, ParameterCodes::GrainHighlight);
}

float GetGrainRoughness(const ParameterMap& parameters)
{
    return GrainRoughness(GetDoubleParameter(parameters, ParameterCodes::GrainRoughness),
                          GetDoubleParameter(parameters, ParameterCodes::PushProcessing));
}

GrainTones::GrainTones(const ParameterMap& parameters, double inverseScale, const IntRect& imageRect)
{
    float fraction = 1.0f;
    // Must come before the tone amounts, because it writes the fraction they are multiplied by.
    grainSize = GetGrainSizeInPixels(parameters, inverseScale, &fraction, imageRect);
    // Grain of 1.5 full-resolution pixels at an inverse scale of 3 has a fraction of 0.5, which
    // halves the amount.
    shadows = fraction * GetShadowGrainAmount(parameters);
    midtones = fraction * GetMidtoneGrainAmount(parameters);
    highlights = fraction * GetHighlightGrainAmount(parameters);
    roughness = GetGrainRoughness(parameters);
}

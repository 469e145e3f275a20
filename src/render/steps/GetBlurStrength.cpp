/*
 * Adds the two sources of softness and clamps the sum.
 */
#include "render/steps/GetBlurStrength.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

float GetBlurStrength(const ParameterMap& parameters)
{
    const float opacity = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::BlurOpacity) * 0.01);
    const float push = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::PushProcessing) / 3.0);
    // Opacity 50 and push processing 1 give 0.5 + 0.2 = 0.7.
    return std::clamp(opacity + push * 0.6f, 0.0f, 1.0f);
}

/*
 * Scales the halation spread by the picture's mean side.
 */
#include "render/steps/GetHalationRadiusInPixels.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/steps/MeanSide.h"

float GetHalationRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect)
{
    // Written as a negation so that a NaN opacity also gives 0.
    if (!(GetDoubleParameter(parameters, ParameterCodes::HalationOpacity) > 0.0))
        return 0.0f;
    const double spread = GetDoubleParameter(parameters, ParameterCodes::HalationSpread);
    // A mean side of 4000 and a spread of 10 give 8 pixels.
    const float radius = static_cast<float>(static_cast<double>(MeanSide(imageRect)) * 0.0002 * spread);
    return radius > 1.0f ? radius : 1.0f;
}

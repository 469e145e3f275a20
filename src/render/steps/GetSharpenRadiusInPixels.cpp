/*
 * Scales the sharpen radius setting by the picture's mean side.
 */
#include "render/steps/GetSharpenRadiusInPixels.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/steps/MeanSide.h"

float GetSharpenRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect)
{
    // A NaN amount fails this test too and gives 0.
    if (!(GetDoubleParameter(parameters, ParameterCodes::SharpenAmount) > 0.0))
        return 0.0f;
    const double radius = GetDoubleParameter(parameters, ParameterCodes::SharpenRadius);
    // A mean side of 4000 and a setting of 10 give 1 pixel.
    return static_cast<float>(static_cast<double>(MeanSide(imageRect)) * 2.5e-5 * radius);
}

#include "render/steps/GetBlurRadiusInPixels.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/steps/GetGrainSizeInPixels.h"
#include "render/steps/MeanSide.h"

namespace {
// (4/9) / (4/3 - r) - 1/3 for r = radius / 100: 0 at radius 0, 1 at radius 100, held in
// 0..1 (beyond 133.33 the curve turns negative and gives 0).
double LensCurve(double radius)
{
    const double b = 0.44444444444444453 / (1.3333333333333335 - radius * 0.01) - 0.33333333333333337;
    return b < 0.0 ? 0.0 : std::min(1.0, b);
}
}

float GetBlurRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect)
{
    const float opacity = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::BlurOpacity) * 0.01);
    const float push = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::PushProcessing) / 3.0);
    if (std::clamp(opacity + push * 0.6f, 0.0f, 1.0f) <= 0.0f)
        return 0.0f;
    const double b = LensCurve(GetDoubleParameter(parameters, ParameterCodes::BlurRadius));
    // At most a twentieth of the mean side.
    const float lens = static_cast<float>(static_cast<double>(MeanSide(imageRect)) * 0.05 * b);
    float fraction = 0.0f;
    // Push processing alone softens by 0.4 grain sizes; full opacity takes the lens blur.
    const float grain = GetGrainSizeInPixels(parameters, 1.0, &fraction, imageRect) * 0.4f;
    return grain + opacity * (lens - grain);
}

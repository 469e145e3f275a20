#include "render/LensEffectMargin.h"

#include <algorithm>
#include <cmath>

#include "render/GetBlurRadiusInPixels.h"
#include "render/GetHalationRadiusInPixels.h"
#include "render/GetSharpenRadiusInPixels.h"

namespace {
// Beyond this a margin could not be allocated anyway; it keeps the conversion to int
// defined whatever a setting file held.
constexpr float LargestMargin = 1.0e6f;
}

int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect)
{
    const float blur = GetBlurRadiusInPixels(parameters, imageRect);
    const float sharpen = GetSharpenRadiusInPixels(parameters, imageRect);
    const float halation = GetHalationRadiusInPixels(parameters, imageRect);
    const float margin = std::ceil((blur + sharpen + halation) * 4.0f);
    // Written so that a NaN fails the test and gives no margin.
    return margin > 0.0f ? static_cast<int>(std::min(margin, LargestMargin)) : 0;
}

#include "render/steps/LensEffectMargin.h"

#include <algorithm>
#include <cmath>

#include "render/steps/GetBlurRadiusInPixels.h"
#include "render/steps/GetHalationRadiusInPixels.h"
#include "render/steps/GetSharpenRadiusInPixels.h"

namespace {
// The Gaussians are recursive filters whose tails fall off far slower than a Gaussian's:
// at four radii, the edge continued by its border pixels still moves a tile's outer
// samples by a part in a thousand, enough to flip a truncated 8-bit sample where tiles
// meet. Twelve radii make every tiling and thread count give the same bytes.
constexpr float RadiiOfMargin = 12.0f;
// Beyond this a margin could not be allocated anyway; it keeps the conversion to int
// defined whatever a setting file held.
constexpr float LargestMargin = 1.0e6f;
}

int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect)
{
    const float blur = GetBlurRadiusInPixels(parameters, imageRect);
    const float sharpen = GetSharpenRadiusInPixels(parameters, imageRect);
    const float halation = GetHalationRadiusInPixels(parameters, imageRect);
    const float margin = std::ceil((blur + sharpen + halation) * RadiiOfMargin);
    // Written so that a NaN fails the test and gives no margin.
    return margin > 0.0f ? static_cast<int>(std::min(margin, LargestMargin)) : 0;
}

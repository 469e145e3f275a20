#include "render/LensEffectMargin.h"

#include <algorithm>
#include <cmath>

#include "render/GetBlurRadiusInPixels.h"
#include "render/GetHalationRadiusInPixels.h"
#include "render/GetSharpenRadiusInPixels.h"

namespace {
// The Gaussians are recursive filters whose tails fall off far slower than a Gaussian's:
// at four radii, the edge continued by its border pixels still moves a tile's outer
// samples by a part in a thousand, enough to flip a truncated 8-bit sample where tiles
// meet. Twelve radii make every tiling and thread count give the same bytes.
constexpr double RadiiOfMargin = 12.0;
// Beyond this a margin could not be allocated anyway; it keeps the conversion to int
// defined whatever a setting file held.
constexpr double LargestMargin = 1.0e6;
}

int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect, double inverseScale)
{
    // A preview renders at a fraction of the photo's size: a margin in full-resolution
    // pixels there would make every tile read many times its own area. The radii are
    // taken as the steps take them, at the render's scale and never below their least.
    const double reduction = inverseScale > 1.0 ? inverseScale : 1.0;
    const auto atRenderScale = [&](float radius, double least) {
        return radius > 0.0f ? std::max(radius / reduction, least) : 0.0;
    };
    const double blur = atRenderScale(GetBlurRadiusInPixels(parameters, imageRect), SmallestBlurSigma);
    const double sharpen = atRenderScale(GetSharpenRadiusInPixels(parameters, imageRect), SmallestSharpenSigma);
    const double halation = atRenderScale(GetHalationRadiusInPixels(parameters, imageRect), 0.0);
    const double margin = std::ceil((blur + sharpen + halation) * RadiiOfMargin);
    // Written so that a NaN fails the test and gives no margin.
    return margin > 0.0 ? static_cast<int>(std::min(margin, LargestMargin)) : 0;
}

#include "render/steps/GetImageResizeMargin.h"

#include <algorithm>
#include <cmath>

#include "render/steps/GetImageResizeFactor.h"

namespace {
// Room for the resampling filter's reach at the tile's edge.
constexpr int FilterMargin = 12;
// The scaled picture's size and its centring offset are whole pixels: a source position
// can lie up to about a pixel off the exact scaling about the centre.
constexpr int RoundingMargin = 1;
}

int GetImageResizeMargin(const ParameterMap& parameters, const IntRect& rect)
{
    // A pixel at distance d from the centre of the picture shows the source at d / f from
    // the centre. Enlarging (f > 1), that is (1 - 1/f) d toward the centre, up to half the
    // longer side from it. Reducing, only pixels within f times half the side still show
    // picture; they read (1/f - 1) d outward, at most (1 - f) times half the side. Both
    // reaches are half the longer side times 1 - min(f, 1/f); the held-in-range factor
    // keeps it finite.
    const double factor = GetImageResizeFactor(parameters);
    const double share = 1.0 - std::min(factor, 1.0 / factor);
    if (!(share > 1e-7))
        return FilterMargin;
    const int longerSide = std::max(rect.right - rect.left, rect.bottom - rect.top);
    return FilterMargin + RoundingMargin + static_cast<int>(std::ceil(longerSide * 0.5 * share));
}

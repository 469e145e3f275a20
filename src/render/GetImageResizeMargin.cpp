#include "render/GetImageResizeMargin.h"

#include <algorithm>
#include <cmath>

#include "render/GetImageResizeFactor.h"

namespace {
// Room for the resampling filter's reach at the tile's edge.
constexpr int FilterMargin = 12;
}

int GetImageResizeMargin(const ParameterMap& parameters, const IntRect& rect)
{
    // Only a reduction reads beyond the tile; the held-in-range factor keeps this finite.
    const double a = 1.0 / std::min(1.0, GetImageResizeFactor(parameters)) - 1.0;
    if (!(a > 1e-7))
        return FilterMargin;
    const int longerSide = std::max(rect.right - rect.left, rect.bottom - rect.top);
    return FilterMargin + static_cast<int>(std::ceil(longerSide * a));
}

#pragma once

#include <climits>

// Rounds a filtered sample to the nearest whole number, halves upward: 2.5 gives 3,
// -0.5 gives 0 and -0.6 gives -1. The sum v + 0.5 is formed in single precision, as
// the resampling kernels always have. Truncating and stepping down when truncation
// went up is an exact floor for every float, and avoids a library call per sample.
// Values beyond the int range (or not a number) saturate instead of being undefined.
inline int RoundHalfUp(float v)
{
    const float shifted = v + 0.5f;
    if (!(shifted > -2147483648.0f))
        return INT_MIN;
    if (shifted >= 2147483648.0f)
        return INT_MAX;
    const int truncated = static_cast<int>(shifted);
    return static_cast<float>(truncated) > shifted ? truncated - 1 : truncated;
}

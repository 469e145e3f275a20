#pragma once

// Mirrors an index that lies outside [low, high] once about the nearer end, without
// repeating the end itself: low - 1 reads low + 1 and high + 1 reads high - 1. A single
// mirror brings back only indices at most (high - low) outside; callers that may reach
// further (tiny sources) clamp the result as well.
inline int ReflectIndex(int i, int low, int high)
{
    if (i < low)
        return 2 * low - i;
    if (i > high)
        return 2 * high - i;
    return i;
}

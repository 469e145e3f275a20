#pragma once

// Limits a float sample to [low, high] without rounding. A value that is not a number
// becomes high, so a broken filter can never leave one in an image.
template <typename T>
T ClampToRange(T v, T low, T high);

template <>
inline float ClampToRange<float>(float v, float low, float high)
{
    if (v < low)
        return low;
    return v < high ? v : high;
}

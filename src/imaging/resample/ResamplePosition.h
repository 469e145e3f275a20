#pragma once

#include <algorithm>

// The scale of one axis of a resize: source size over destination size, in double
// precision from the full sizes.
inline double ScaleBetween(int sourceSize, int destinationSize)
{
    return static_cast<double>(sourceSize) / static_cast<double>(destinationSize);
}

// The source position of destination index `index`, scaled about the common origin,
// computed in double precision and stored as float. Positions are held within a range
// far beyond any image so that converting them to int stays defined; such taps are
// clamped to the source edge anyway.
inline float ScaledPosition(int index, double scale)
{
    constexpr double limit = 1.0e9;
    return static_cast<float>(std::clamp(static_cast<double>(index) * scale, -limit, limit));
}

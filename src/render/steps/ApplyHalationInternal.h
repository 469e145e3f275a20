#pragma once

#include "render/pixels/FloatLanes.h"

// The glow's ramp, apart from the step so that tests can check it.

// How much a sample of brightness v glows: 0 up to the threshold, rising smoothly to 1
// at full brightness. (At the threshold itself the ramp is 0 anyway; testing it here keeps
// a threshold of 1 from dividing 0 by 0.)
inline float HalationHighlight(float v, float threshold)
{
    if (v <= threshold)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    const float u = (v - threshold) / (1.0f - threshold);
    return u * u * (3.0f - 2.0f * u);
}

// HalationHighlight of LaneCount samples, lane by lane with the same operations: every
// lane works out the ramp and keeps it only where the scalar form would reach it.
inline FloatLanes HalationHighlight(FloatLanes v, float threshold)
{
    const FloatLanes u = (v - threshold) / (1.0f - threshold);
    const FloatLanes ramp = u * u * (3.0f - 2.0f * u);
    return v <= Splat<FloatLanes>(threshold) ? Splat<FloatLanes>(0.0f)
                                             : (v > Splat<FloatLanes>(1.0f) ? Splat<FloatLanes>(1.0f) : ramp);
}

// The glow g screened into a colour sample: it brightens without ever passing white.
template <typename Floats>
Floats ScreenGlow(Floats colour, Floats glow, float opacity)
{
    const Floats g = Clamp(glow * opacity, 0.0f, 1.0f);
    return colour + (1.0f - colour) * g;
}

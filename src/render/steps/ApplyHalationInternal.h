#pragma once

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

#pragma once

// The ink toning's arithmetic, apart from the step so that tests can check it.

// How strongly an ink placed at grey level position tints a pixel of grey v: 1 at the
// position, rising smoothly over the half-tone below it and fading out towards white,
// over [position, 1] for an ink below the middle and over [position, position + 0.5]
// from the middle on; 0 further away.
inline float InkBandWeight(float v, float position)
{
    const auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    float rising = 1.0f;
    if (v < position - 0.5f)
        rising = 0.0f;
    else if (v <= position)
        rising = smooth((v + 0.5f - position) / ((position + 0.5f) - position));
    const float end = position < 0.5f ? 1.0f : position + 0.5f;
    float falling = 1.0f;
    if (v < position)
        falling = 0.0f;
    else if (v <= end)
        falling = smooth((v - position) / (end - position));
    return rising - falling;
}

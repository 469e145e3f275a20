#pragma once

#include <algorithm>

#include "imaging/model/IntRect.h"

// The vignette's arithmetic, apart from the step so that tests can check it.

// Scale of the outline from "Vignette Size": positive sizes grow the clear centre, negative
// ones shrink it; a size that would reach a zero denominator is held at 1e-7.
inline float VignetteSizeFactor(int size)
{
    return 1.0f / std::max(1e-7f, static_cast<float>(size) * (size > 0 ? 0.008f : 0.005f) + 1.0f);
}

// Edge softness from "Vignette Feather" percent: 0.004 at 0, 0.4 at 100.
inline float VignetteFeather(int feather)
{
    return static_cast<float>((feather * 0.01 - 1.0) * 0.99) * 0.4f + 0.4f;
}

// Size of the wobble's noise cells in full-resolution pixels, from the filtered region's
// size and "Vignette Distortion Size" percent; never below one pixel.
inline float VignetteWobbleCellSize(const IntRect& filterRect, int distortionSize)
{
    const float span = static_cast<float>(filterRect.Width() + filterRect.Height());
    return std::max(1.0f, span * static_cast<float>(distortionSize * 0.01 * 0.49 + 0.01));
}

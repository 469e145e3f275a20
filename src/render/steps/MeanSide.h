#pragma once

#include "imaging/IntRect.h"

// Half the sum of width and height in single precision: the measure of the picture that
// the lens, sharpening and halation radii are fractions of.
inline float MeanSide(const IntRect& rect)
{
    return static_cast<float>((rect.right - rect.left) + (rect.bottom - rect.top)) * 0.5f;
}

#pragma once

#include <algorithm>
#include <cmath>

#include "imaging/model/IntRect.h"
#include "render/pixels/FloatLanes.h"

// The lens blur's arithmetic, apart from the step so that tests can check it.

// destination[i] = a[i] + (b[i] - a[i]) * factor for each of the count samples.
inline void BlendPixels(float factor, const float* a, const float* b, float* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = a[i] + (b[i] - a[i]) * factor;
}

// How much of the lens blur a pixel gets, from "Blur Lens" and its place in the rendered
// region: everywhere 1 at lens 0; with a larger lens value none in the centre, rising
// toward the edges along a curve through (0, 0), (0.5, 1 - q) and (1, 1).
class LensBlurMask
{
public:
    LensBlurMask(int lens, const IntRect& region)
        : lens(lens), centreX(static_cast<float>(region.left + (region.right - region.left - 1) * 0.5)),
          centreY(static_cast<float>(region.top + (region.bottom - region.top - 1) * 0.5)),
          unit((region.Width() + region.Height()) / 4), offset(-0.005f * static_cast<float>(lens) + 0.1f)
    {
        const float q = 0.0055f * static_cast<float>(lens) + 0.05f;
        identityCurve = std::fabs(0.5f - q) < 1e-5f;
        if (!identityCurve) {
            c = (1.0f - q) * 0.5f / (0.5f - q);
            k = -(1.0f - c) * c;
        }
    }

    float operator()(int x, int y) const { return At(ColumnOffset(x), RowOffset(y)); }

    // The mask from a pixel's column and row offsets, which a caller walking many pixels
    // works out once per column and once per row.
    float ColumnOffset(int x) const
    {
        return unit >= 1 ? (static_cast<float>(x) - centreX) / static_cast<float>(unit) : 0.0f;
    }
    float RowOffset(int y) const
    {
        return unit >= 1 ? (static_cast<float>(y) - centreY) / static_cast<float>(unit) : 0.0f;
    }
    // Floats is float for one pixel, or FloatLanes for pixels side by side (the same
    // operations in every lane).
    template <typename Floats>
    Floats At(Floats fx, Floats fy) const
    {
        if (lens == 0)
            return Splat<Floats>(1.0f);
        Floats m = Clamp(SquareRoot(fx * fx + fy * fy) * 1.4142135f + offset, 0.0f, 1.0f);
        if (!identityCurve)
            m = Clamp(k / ((1.0f - c) - m) + c, 0.0f, 1.0f);
        return m;
    }

private:
    int lens;
    float centreX;
    float centreY;
    int unit;
    float offset;
    bool identityCurve = true;
    float c = 0.0f;
    float k = 0.0f;
};

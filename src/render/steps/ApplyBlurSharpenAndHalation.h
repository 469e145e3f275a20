#pragma once

#include <algorithm>
#include <cmath>

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The optics of a cheap camera: halation, a soft lens whose blur may be confined toward
// the picture's edges, and sharpening. The working image carries a margin of twelve radii
// of the three effects so that the pixels of the tile proper see real neighbours.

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
        : lens(lens),
          centreX(static_cast<float>(region.left + (region.right - region.left - 1) * 0.5)),
          centreY(static_cast<float>(region.top + (region.bottom - region.top - 1) * 0.5)),
          unit((region.Width() + region.Height()) / 4),
          offset(-0.005f * static_cast<float>(lens) + 0.1f)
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
    float At(float fx, float fy) const
    {
        if (lens == 0)
            return 1.0f;
        float m = std::clamp(std::sqrt(fx * fx + fy * fy) * 1.4142135f + offset, 0.0f, 1.0f);
        if (!identityCurve)
            m = std::clamp(k / ((1.0f - c) - m) + c, 0.0f, 1.0f);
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

// Halation (every colour channel when colour is set, else the first only), then the lens
// blur reporting to blurProgress, then sharpening reporting to sharpenProgress (by
// brightness only when colour and "Sharpen Brightness Only" are both set). Does nothing
// when all three are off. Throws std::bad_alloc when a scratch image cannot be allocated.
template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour);
// The same where the caller uses only the pixels of work inside needed afterwards: the
// steps after the halation skip what cannot reach needed any more, and work serves as
// their scratch, so pixels outside needed are left holding scratch values.
template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour,
                                 const IntRect& needed);

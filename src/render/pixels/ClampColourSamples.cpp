#include "render/pixels/ClampColourSamples.h"

#include <algorithm>

void ClampColourSamples(Image<float>& working)
{
    const IntRect bounds = working.Bounds();
    if (bounds.IsEmpty())
        return;
    const int first = working.layout.FirstColourIndex();
    const int end = first + working.layout.colourChannels;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        float* pixel = working.PixelAddress(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, pixel += working.pixelStride)
            for (int c = first; c < end; ++c)
                // Written so that a NaN fails the first test and becomes 0.
                pixel[c] = pixel[c] >= 0.0f ? std::min(1.0f, pixel[c]) : 0.0f;
    }
}

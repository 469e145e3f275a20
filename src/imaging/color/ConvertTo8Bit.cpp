#include "imaging/color/ConvertTo8Bit.h"

#include <algorithm>

namespace {

inline unsigned char To8Bit(unsigned short sample)
{
    return static_cast<unsigned char>((static_cast<unsigned>(sample) * 255u + 16384u) >> 15);
}

// One packed run of samples; the images never share memory, which lets the compiler
// vectorise the loop.
void ConvertRun(const unsigned short* __restrict from, unsigned char* __restrict target, int count)
{
    for (int i = 0; i < count; ++i)
        target[i] = To8Bit(from[i]);
}

} // namespace

void ConvertTo8Bit(const Image<unsigned short>& source, Image<unsigned char>& destination)
{
    const IntRect overlap = source.Bounds().Intersected(destination.Bounds());
    if (!overlap.IsEmpty())
        ConvertRectTo8Bit(source, destination, overlap);
}

void ConvertRectTo8Bit(const Image<unsigned short>& source, Image<unsigned char>& destination, const IntRect& rect)
{
    if (rect.IsEmpty())
        return;
    const bool samePixels = source.pixelStride == destination.pixelStride;
    const int rowSamples = rect.Width() * source.pixelStride;
    // Images with different channel counts convert the samples both pixels have, so no
    // row is overrun.
    const int pixelSamples = std::min(source.pixelStride, destination.pixelStride);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const unsigned short* from = source.PixelAddress(rect.left, y);
        unsigned char* target = destination.PixelAddress(rect.left, y);
        if (samePixels) {
            ConvertRun(from, target, rowSamples);
            continue;
        }
        for (int x = rect.left; x < rect.right; ++x, from += source.pixelStride, target += destination.pixelStride)
            for (int i = 0; i < pixelSamples; ++i)
                target[i] = To8Bit(from[i]);
    }
}

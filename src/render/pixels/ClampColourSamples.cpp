#include "render/pixels/ClampColourSamples.h"

#include <algorithm>

#include "render/framework/VectorInstructions.h"

void ClampColourSamples(Image<float>& working)
{
    const IntRect bounds = working.Bounds();
    if (bounds.IsEmpty())
        return;
    const int first = working.layout.FirstColourIndex();
    const int end = first + working.layout.colourChannels;
    // Written so that a NaN fails the first test and becomes 0.
    const auto clamp = [](float& sample) { sample = sample >= 0.0f ? std::min(1.0f, sample) : 0.0f; };
    // Pixels of colour samples alone make each row one run of samples, clamped several at
    // a time.
    const bool packed = first == 0 && end == working.layout.totalChannels && working.pixelStride == end;
    const int run = bounds.Width() * end;
    // At the widest vectors the processor has, as many samples at a time as they hold.
    RunWithVectorInstructions(WidestVectorInstructions(), [&] {
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            float* pixel = working.PixelAddress(bounds.left, y);
            if (packed) {
                for (int i = 0; i < run; ++i)
                    clamp(pixel[i]);
                continue;
            }
            for (int x = bounds.left; x < bounds.right; ++x, pixel += working.pixelStride)
                for (int c = first; c < end; ++c)
                    clamp(pixel[c]);
        }
    });
}

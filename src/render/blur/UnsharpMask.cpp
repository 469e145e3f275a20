#include "render/blur/UnsharpMask.h"

#include <cmath>

#include "render/blur/RecursiveGaussianBlur.h"
#include "render/framework/RunOnStrips.h"

namespace {

// Differences within 50/255 of the threshold fade in smoothly instead of switching on.
constexpr double ThresholdSoftness = 0.19607843137254902;
constexpr double ThresholdSpan = 0.39215686274509803;

double ThresholdWeight(float difference, double threshold)
{
    const double magnitude = std::fabs(difference);
    const double excess = magnitude - threshold;
    if (excess < -ThresholdSoftness)
        return 0.0;
    if (excess > ThresholdSoftness)
        return 1.0;
    const double t = (magnitude + ThresholdSoftness - threshold) / ThresholdSpan;
    return t * t * (3.0 - 2.0 * t);
}

float Sharpened(float original, float difference, double amount, double threshold)
{
    const float sharp = static_cast<float>(original + amount * difference);
    return static_cast<float>(original + (sharp - original) * ThresholdWeight(difference, threshold));
}

float Luma(const float* rgb)
{
    return 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
}

} // namespace

BVResult UnsharpMask(const Image<float>& source, Image<float>& tile, const IntRect& rect, double sigma, double amount,
                     double threshold, bool luminanceOnly, AbortTester* abort, ProgressUpdateSink* progress,
                     double progressStart, double progressEnd)
{
    const double middle = (progressStart + progressEnd) / 2;
    const BVResult blurred = RecursiveGaussianBlur(tile, sigma, abort, true, progress, progressStart, middle);
    if (blurred != BVResult::Success)
        return blurred;
    const IntRect area = rect.Intersected(tile.Bounds()).Intersected(source.Bounds());
    if (area.IsEmpty())
        return BVResult::Success;
    const PixelLayout& layout = tile.layout;
    const int first = layout.FirstColourIndex();
    // Brightness needs three colour samples; grey tiles sharpen per channel.
    const bool byLuma = luminanceOnly && layout.colourChannels >= 3;
    // Every pixel is sharpened by itself: idle pool threads take bands of rows.
    RunOnRowBands(area, TileTaskBands(), [&](const IntRect& band) {
        for (int y = band.top; y < band.bottom; ++y) {
            abort->ThrowIfAborted();
            const float* original = source.PixelAddress(band.left, y) + first;
            float* target = tile.PixelAddress(band.left, y) + first;
            for (int x = band.left; x < band.right; ++x, original += source.pixelStride, target += tile.pixelStride) {
                if (byLuma) {
                    const float e = Luma(original);
                    const float d = e - Luma(target);
                    const float ratio = e > 0.0f ? Sharpened(e, d, amount, threshold) / e : 1.0f;
                    for (int c = 0; c < 3; ++c)
                        target[c] = original[c] * ratio;
                } else {
                    for (int c = 0; c < layout.colourChannels; ++c)
                        target[c] = Sharpened(original[c], original[c] - target[c], amount, threshold);
                }
            }
        }
    });
    if (progress)
        progress->Update(progressEnd);
    return BVResult::Success;
}

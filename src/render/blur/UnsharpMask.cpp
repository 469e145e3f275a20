#include "render/blur/UnsharpMask.h"

#include <cmath>
#include <cstddef>

#include "render/blur/RecursiveGaussianBlur.h"
#include "render/framework/RunOnStrips.h"
#include "render/framework/VectorInstructions.h"
#include "render/pixels/FloatLanes.h"

namespace {

// Differences within 50/255 of the threshold fade in smoothly instead of switching on.
constexpr double ThresholdSoftness = 0.19607843137254902;
constexpr double ThresholdSpan = 0.39215686274509803;

// Pixels side by side, one per lane, in double precision. Without wider vector registers
// the compiler warns that such values pass between functions differently than with them;
// these helpers live in this file alone and are inlined, so no call ever passes one. (The
// warning comes at the end of the file, so it stays off from here on.)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double DoubleLanes __attribute__((vector_size(LaneCount * sizeof(double))));

inline double ToDouble(float v)
{
    return static_cast<double>(v);
}

inline DoubleLanes ToDouble(FloatLanes v)
{
    return __builtin_convertvector(v, DoubleLanes);
}

inline float ToSingle(double v)
{
    return static_cast<float>(v);
}

inline FloatLanes ToSingle(DoubleLanes v)
{
    return __builtin_convertvector(v, FloatLanes);
}

inline double Magnitude(double v)
{
    return std::fabs(v);
}

// The sign bit cleared, as std::fabs does.
inline DoubleLanes Magnitude(DoubleLanes v)
{
    typedef long long Bits __attribute__((vector_size(sizeof(DoubleLanes))));
    return reinterpret_cast<DoubleLanes>(reinterpret_cast<Bits>(v) & 0x7fffffffffffffffLL);
}

// A constant in double precision, in every lane where there are lanes.
template <typename Doubles>
Doubles Constant(double v)
{
    return Doubles{} + v;
}

inline float GetLane(float v, int)
{
    return v;
}

inline float GetLane(FloatLanes v, int k)
{
    return v[k];
}

inline void SetLane(float& v, int, float value)
{
    v = value;
}

inline void SetLane(FloatLanes& v, int k, float value)
{
    v[k] = value;
}

// Every function below takes Floats a float for one pixel or FloatLanes for pixels side
// by side, with the same operations in every lane: the lanes work out every branch and
// keep the one a single pixel would take.
template <typename Floats>
auto ThresholdWeight(Floats difference, double threshold)
{
    using Doubles = decltype(ToDouble(difference));
    const Doubles magnitude = Magnitude(ToDouble(difference));
    const Doubles excess = magnitude - threshold;
    const Doubles t = (magnitude + ThresholdSoftness - threshold) / ThresholdSpan;
    const Doubles ramp = t * t * (3.0 - 2.0 * t);
    const Doubles below = excess < -ThresholdSoftness ? Constant<Doubles>(0.0) : ramp;
    return excess > ThresholdSoftness ? Constant<Doubles>(1.0) : below;
}

template <typename Floats>
Floats Sharpened(Floats original, Floats difference, double amount, double threshold)
{
    const Floats sharp = ToSingle(ToDouble(original) + amount * ToDouble(difference));
    return ToSingle(ToDouble(original) + ToDouble(sharp - original) * ThresholdWeight(difference, threshold));
}

template <typename Floats>
Floats Luma(Floats r, Floats g, Floats b)
{
    return 0.299f * r + 0.587f * g + 0.114f * b;
}

// What the brightness-only sharpening multiplies a pixel's samples by, from the luma of
// its original and of its blurred colour.
template <typename Floats>
Floats LumaRatio(Floats original, Floats blurred, double amount, double threshold)
{
    const Floats ratio = Sharpened(original, original - blurred, amount, threshold) / original;
    return original > Splat<Floats>(0.0f) ? ratio : Splat<Floats>(1.0f);
}

// Sharpens the brightness of count pixels of a row, LaneCount at a time and then one by
// one: the colours are scaled by the ratio of the sharpened to the original luma.
void SharpenLumaRun(const float* original, std::ptrdiff_t originalStride, float* target, std::ptrdiff_t targetStride,
                    int count, double amount, double threshold)
{
    AlongRun(count, [&](int x, auto lanes) {
        using Floats = decltype(lanes);
        Floats originalLuma = lanes;
        Floats blurredLuma = lanes;
        for (int k = 0; k < static_cast<int>(sizeof(Floats) / sizeof(float)); ++k) {
            const float* from = original + (x + k) * originalStride;
            const float* to = target + (x + k) * targetStride;
            SetLane(originalLuma, k, Luma(from[0], from[1], from[2]));
            SetLane(blurredLuma, k, Luma(to[0], to[1], to[2]));
        }
        const Floats ratio = LumaRatio(originalLuma, blurredLuma, amount, threshold);
        for (int k = 0; k < static_cast<int>(sizeof(Floats) / sizeof(float)); ++k) {
            const float* from = original + (x + k) * originalStride;
            float* to = target + (x + k) * targetStride;
            for (int c = 0; c < 3; ++c)
                to[c] = from[c] * GetLane(ratio, k);
        }
    });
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
    const VectorInstructions instructions = WidestVectorInstructions();
    RunOnRowBands(area, TileTaskBands(), [&](const IntRect& band) {
        RunWithVectorInstructions(instructions, [&] {
            for (int y = band.top; y < band.bottom; ++y) {
                abort->ThrowIfAborted();
                const float* original = source.PixelAddress(band.left, y) + first;
                float* target = tile.PixelAddress(band.left, y) + first;
                if (byLuma) {
                    SharpenLumaRun(original, source.pixelStride, target, tile.pixelStride, band.Width(), amount,
                                   threshold);
                    continue;
                }
                for (int x = band.left; x < band.right; ++x, original += source.pixelStride,
                         target += tile.pixelStride)
                    for (int c = 0; c < layout.colourChannels; ++c)
                        target[c] = Sharpened(original[c], original[c] - target[c], amount, threshold);
            }
        });
    });
    if (progress)
        progress->Update(progressEnd);
    return BVResult::Success;
}

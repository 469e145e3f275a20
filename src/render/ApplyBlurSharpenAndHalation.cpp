/*
 * Softens, sharpens and adds halation to a float working image in place. The steps run in a fixed
 * order, halation, lens blur, then sharpening, and share one scratch image. They work on
 * premultiplied samples, so the image is converted on entry and converted back at the end.
 */
#include "render/ApplyBlurSharpenAndHalation.h"

#include <cstddef>
#include <vector>

#include "filters/FourCharCode.h"
#include "render/ApplyHalation.h"
#include "render/ForEachPixel.h"
#include "render/GetBlurRadiusInPixels.h"
#include "render/GetBlurStrength.h"
#include "render/GetSharpenRadiusInPixels.h"
#include "render/ParameterAccessors.h"
#include "render/ParameterCodes.h"
#include "render/PremultiplyAlpha.h"
#include "render/RecursiveGaussianBlur.h"
#include "render/UnsharpMask.h"

namespace {

constexpr int BlurLens = FourCharCode("CFlb");
constexpr int SharpenThreshold = FourCharCode("CFst");
constexpr int SharpenBrightnessOnly = FourCharCode("CFsl");

// Below these the Gaussian would barely act: a tiny radius still softens and sharpens.
constexpr double SmallestBlurSigma = 0.35;
constexpr double SmallestSharpenSigma = 0.4;

template <typename T>
void BlurThroughLens(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work,
                     Image<float>& blurred, float strength)
{
    const ParameterMap& parameters = *context.parameters;
    // The radius is in full-resolution pixels, so dividing by inverseScale brings it to the
    // render's scale: radius 2 at inverseScale 4 gives 0.5, while radius 1 gives 0.25 and is
    // raised to 0.35.
    const double sigma = std::max(GetBlurRadiusInPixels(parameters, context.imageRect) / context.inverseScale, SmallestBlurSigma);
    // The Gaussian runs in place on this copy; work must stay unblurred because the mask mixes the
    // two below.
    blurred.CopyFrom(work, work.Bounds());
    RecursiveGaussianBlur(blurred, sigma, context.abortTester, true, progress, 0.0, 1.0);
    const LensBlurMask mask(GetIntParameter(parameters, BlurLens), context.scaledFilterRect);
    const int samples = work.layout.totalChannels;
    const int colourOffset = work.layout.FirstColourIndex();
    // The mask follows the pixel's place in the whole picture, so tiles join without seams.
    const IntRect bounds = work.Bounds();
    // Column offsets are worked out once per column and the row offset once per row, so the
    // per-pixel call only combines them.
    std::vector<float> columnOffsets(static_cast<std::size_t>(bounds.Width()));
    for (int x = bounds.left; x < bounds.right; ++x)
        columnOffsets[static_cast<std::size_t>(x - bounds.left)] = mask.ColumnOffset(x);
    float rowOffset = 0.0f;
    // A row above the image, never visited, so the first pixel always fetches its row offset.
    int offsetRow = bounds.top - 1;
    ForEachPixel(work, nullptr, nullptr, [&](float* colour, int x, int y) {
        if (y != offsetRow) {
            rowOffset = mask.RowOffset(y);
            offsetRow = y;
        }
        // ForEachPixel passes the first colour sample; stepping back to the pixel's start lets the
        // blend cover all channels, alpha included, as premultiplied colour requires.
        float* pixel = colour - colourOffset;
        const float share = mask.At(columnOffsets[static_cast<std::size_t>(x - bounds.left)], rowOffset);
        BlendPixels(share * strength, pixel, blurred.PixelAddress(x, y), pixel, samples);
    });
}

template <typename T>
void Sharpen(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work, Image<float>& unsharpened,
             bool colour)
{
    const ParameterMap& parameters = *context.parameters;
    const double sigma =
        std::max(GetSharpenRadiusInPixels(parameters, context.imageRect) / context.inverseScale, SmallestSharpenSigma);
    // An amount of 20 becomes a factor of about 1, and 100 about 5.
    const float amount = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::SharpenAmount)) * 0.049999997f;
    const float threshold = static_cast<float>(GetDoubleParameter(parameters, SharpenThreshold)) * 0.01f;
    // A single-channel image has no separate brightness, so the setting counts only for colour.
    const bool brightnessOnly = colour && GetBoolParameter(parameters, SharpenBrightnessOnly);
    unsharpened.CopyFrom(work, work.Bounds());
    UnsharpMask(unsharpened, work, work.Bounds(), sigma, amount, threshold, brightnessOnly, context.abortTester, progress,
                0.0, 1.0);
}

} // namespace

template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour)
{
    const ParameterMap& parameters = *context.parameters;
    const float blurStrength = GetBlurStrength(parameters);
    const double sharpenAmount = GetDoubleParameter(parameters, ParameterCodes::SharpenAmount);
    const double halationOpacity = GetDoubleParameter(parameters, ParameterCodes::HalationOpacity);
    // Leaving before the premultiply keeps the samples exactly as they were, without rounding from
    // the round trip.
    if (blurStrength <= 0.0f && sharpenAmount <= 0.0 && halationOpacity <= 0.0)
        return;

    // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding into
    // their neighbours.
    PremultiplyAlpha(work);
    // Blur and sharpening each refill this from work first, so nothing carries over between them.
    Image<float> scratch(work.layout, work.Bounds());
    if (colour)
        ApplyHalation(context, blurProgress, work, scratch);
    else
        ApplySingleChannelHalation(context, blurProgress, work, scratch);
    if (blurStrength > 0.0f)
        BlurThroughLens(context, blurProgress, work, scratch, blurStrength);
    if (sharpenAmount > 0.001)
        Sharpen(context, sharpenProgress, work, scratch, colour);
    UnpremultiplyAlpha(work);
}

// The template's body is visible only here, so a further sample type needs its own instantiation
// line.
template void ApplyBlurSharpenAndHalation(const RenderContext<unsigned char>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool);
template void ApplyBlurSharpenAndHalation(const RenderContext<unsigned short>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool);
template void ApplyBlurSharpenAndHalation(const RenderContext<float>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool);

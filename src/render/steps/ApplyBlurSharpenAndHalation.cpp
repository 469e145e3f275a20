#include "render/steps/ApplyBlurSharpenAndHalation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/blur/PremultiplyAlpha.h"
#include "render/blur/RecursiveGaussianBlur.h"
#include "render/blur/UnsharpMask.h"
#include "render/pixels/ForEachPixel.h"
#include "render/pixels/ViewWithin.h"
#include "render/steps/ApplyHalation.h"
#include "render/steps/EffectSizes.h"

namespace {

constexpr int BlurLens = FourCharCode("CFlb");
constexpr int SharpenThreshold = FourCharCode("CFst");
constexpr int SharpenBrightnessOnly = FourCharCode("CFsl");

// Below these the Gaussian would barely act: a tiny radius still softens and sharpens.
constexpr double SmallestBlurSigma = 0.35;
constexpr double SmallestSharpenSigma = 0.4;

// A recursive Gaussian over a view that stops short of the working image's edge gives the
// same floats as over the whole image for pixels at least this many sigmas inside the
// view (measured: the last differing ones lie within 16); the rest is headroom.
constexpr double SigmasOfExactReach = 24.0;

template <typename T>
double BlurSigma(const RenderContext<T>& context)
{
    return std::max(GetBlurRadiusInPixels(*context.parameters, context.imageRect) / context.inverseScale,
                    SmallestBlurSigma);
}

template <typename T>
double SharpenSigma(const RenderContext<T>& context)
{
    return std::max(GetSharpenRadiusInPixels(*context.parameters, context.imageRect) / context.inverseScale,
                    SmallestSharpenSigma);
}

// Pixels around what it must get right that a Gaussian of sigma reads, for exact floats.
int ExactReach(double sigma)
{
    // Held to a size any image could have; a NaN gives none.
    const double reach = std::ceil(sigma * SigmasOfExactReach);
    return reach > 0.0 ? static_cast<int>(std::min(reach, 1.0e6)) : 0;
}

template <typename T>
void BlurThroughLens(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work,
                     Image<float>& blurred, float strength)
{
    const ParameterMap& parameters = *context.parameters;
    const double sigma = BlurSigma(context);
    blurred.CopyFrom(work, work.Bounds());
    RecursiveGaussianBlur(blurred, sigma, context.abortTester, true, progress, 0.0, 1.0);
    const LensBlurMask mask(GetIntParameter(parameters, BlurLens), context.scaledFilterRect);
    const int samples = work.layout.totalChannels;
    const int colourOffset = work.layout.FirstColourIndex();
    // The mask follows the pixel's place in the whole picture, so tiles join without seams.
    const IntRect bounds = work.Bounds();
    std::vector<float> columnOffsets(static_cast<std::size_t>(bounds.Width()));
    for (int x = bounds.left; x < bounds.right; ++x)
        columnOffsets[static_cast<std::size_t>(x - bounds.left)] = mask.ColumnOffset(x);
    float rowOffset = 0.0f;
    int offsetRow = bounds.top - 1;
    ForEachPixel(work, nullptr, nullptr, [&](float* colour, int x, int y) {
        if (y != offsetRow) {
            rowOffset = mask.RowOffset(y);
            offsetRow = y;
        }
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
    const double sigma = SharpenSigma(context);
    const float amount = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::SharpenAmount)) * 0.049999997f;
    const float threshold = static_cast<float>(GetDoubleParameter(parameters, SharpenThreshold)) * 0.01f;
    const bool brightnessOnly = colour && GetBoolParameter(parameters, SharpenBrightnessOnly);
    unsharpened.CopyFrom(work, work.Bounds());
    UnsharpMask(unsharpened, work, work.Bounds(), sigma, amount, threshold, brightnessOnly, context.abortTester, progress,
                0.0, 1.0);
}

// The part of image that can still reach needed through steps of this reach. Where the
// working image stops at the picture's edge, so does the part, and a step sees the same
// edge as on the whole working image.
IntRect ReachingRect(const Image<float>& image, const IntRect& needed, int reach)
{
    return ViewWithin(image, needed.Inflated(reach)).Bounds();
}

} // namespace

template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour)
{
    ApplyBlurSharpenAndHalation(context, blurProgress, sharpenProgress, work, colour, work.Bounds());
}

template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour,
                                 const IntRect& needed)
{
    const ParameterMap& parameters = *context.parameters;
    const float blurStrength = GetBlurStrength(parameters);
    const double sharpenAmount = GetDoubleParameter(parameters, ParameterCodes::SharpenAmount);
    const double halationOpacity = GetDoubleParameter(parameters, ParameterCodes::HalationOpacity);
    if (blurStrength <= 0.0f && sharpenAmount <= 0.0 && halationOpacity <= 0.0)
        return;

    // Each step needs right only what the steps after it read: the blur works on needed
    // grown by its own and the sharpening's reach, the sharpening on needed grown by its
    // own. The halation, first, has the whole margin to itself.
    const bool blurs = blurStrength > 0.0f;
    const bool sharpens = sharpenAmount > 0.001;
    const int sharpenReach = sharpens ? ExactReach(SharpenSigma(context)) : 0;
    const int blurReach = blurs ? ExactReach(BlurSigma(context)) : 0;
    const IntRect blurRect = ReachingRect(work, needed, blurReach + sharpenReach);
    const IntRect sharpenRect = ReachingRect(work, needed, sharpenReach);

    PremultiplyAlpha(work);
    // The steps after the halation keep their own copy of what they work on; the glow is
    // then made in the working image itself, which afterwards serves as their scratch, so
    // only one image of the working image's size is ever alive.
    Image<float> part(work.layout, blurRect);
    part.CopyFrom(work, blurRect);
    ApplyHalationToPart(context, blurProgress, work, part, colour);
    if (blurs) {
        Image<float> blurScratch(work, blurRect);
        BlurThroughLens(context, blurProgress, part, blurScratch, blurStrength);
    }
    if (sharpens) {
        Image<float> sharpenPart(part, sharpenRect);
        Image<float> sharpenScratch(work, sharpenRect);
        Sharpen(context, sharpenProgress, sharpenPart, sharpenScratch, colour);
    }
    UnpremultiplyAlpha(part);
    work.layout.alphaMode = part.layout.alphaMode;
    work.CopyFrom(part, needed);
}

template void ApplyBlurSharpenAndHalation(const RenderContext<unsigned char>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool);
template void ApplyBlurSharpenAndHalation(const RenderContext<unsigned short>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool);
template void ApplyBlurSharpenAndHalation(const RenderContext<float>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool);
template void ApplyBlurSharpenAndHalation(const RenderContext<unsigned char>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool, const IntRect&);
template void ApplyBlurSharpenAndHalation(const RenderContext<unsigned short>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool, const IntRect&);
template void ApplyBlurSharpenAndHalation(const RenderContext<float>&, ProgressUpdateSink*, ProgressUpdateSink*,
                                          Image<float>&, bool, const IntRect&);

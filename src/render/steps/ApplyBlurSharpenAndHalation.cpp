#include "render/steps/ApplyBlurSharpenAndHalation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/blur/PremultiplyAlpha.h"
#include "render/blur/RecursiveGaussianBlur.h"
#include "render/blur/UnsharpMask.h"
#include "render/framework/RunOnStrips.h"
#include "render/framework/VectorInstructions.h"
#include "render/pixels/ForEachPixel.h"
#include "render/pixels/ViewWithin.h"
#include "render/steps/ApplyBlurSharpenAndHalationInternal.h"
#include "render/steps/ApplyHalation.h"
#include "render/steps/EffectSizes.h"

namespace {

// A recursive Gaussian over a view that stops short of the working image's edge gives the
// same floats as over the whole image for pixels at least this many sigmas inside the
// view (measured: the last differing ones lie within 16); the rest is headroom.
constexpr double SigmasOfExactReach = 24.0;

// "Sharpen Amount" percent to the unsharp mask's amount: 0.05 one single-precision step
// low, the factor the look was tuned with.
constexpr float SharpenAmountScale = 0.049999997f;

// What the optics read of the parameters, once per call. Radii are measured at full
// resolution on the whole image and divided by the render scale.
struct OpticsSettings
{
    template <typename T>
    explicit OpticsSettings(const RenderContext<T>& context)
    {
        const ParameterMap& parameters = *context.parameters;
        blurStrength = GetBlurStrength(parameters);
        blurSigma =
            std::max(GetBlurRadiusInPixels(parameters, context.imageRect) / context.inverseScale, SmallestBlurSigma);
        blurLens = GetIntParameter(parameters, ParameterCodes::BlurLens);
        sharpenAmount = GetDoubleParameter(parameters, ParameterCodes::SharpenAmount);
        sharpenSigma = std::max(GetSharpenRadiusInPixels(parameters, context.imageRect) / context.inverseScale,
                                SmallestSharpenSigma);
        sharpenThreshold = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::SharpenThreshold)) * 0.01f;
        sharpenBrightnessOnly = GetBoolParameter(parameters, ParameterCodes::SharpenBrightnessOnly);
        halationOpacity = GetDoubleParameter(parameters, ParameterCodes::HalationOpacity);
    }

    float blurStrength;
    double blurSigma;
    int blurLens;
    // Percent, as the parameters hold it.
    double sharpenAmount;
    double sharpenSigma;
    float sharpenThreshold;
    bool sharpenBrightnessOnly;
    // Percent, as the parameters hold it.
    double halationOpacity;
};

// Pixels around what it must get right that a Gaussian of sigma reads, for exact floats.
int ExactReach(double sigma)
{
    // Held to a size any image could have; a NaN gives none.
    const double reach = std::ceil(sigma * SigmasOfExactReach);
    return reach > 0.0 ? static_cast<int>(std::min(reach, 1.0e6)) : 0;
}

template <typename T>
void BlurThroughLens(const RenderContext<T>& context, const OpticsSettings& settings, ProgressUpdateSink* progress,
                     Image<float>& work, Image<float>& blurred)
{
    const float strength = settings.blurStrength;
    CopyOnBands(blurred, work, work.Bounds());
    RecursiveGaussianBlur(blurred, settings.blurSigma, context.abortTester, true, progress, 0.0, 1.0);
    const LensBlurMask mask(settings.blurLens, context.scaledFilterRect);
    const int samples = work.layout.totalChannels;
    const int colourOffset = work.layout.FirstColourIndex();
    // The mask follows the pixel's place in the whole picture, so tiles join without seams.
    const IntRect bounds = work.Bounds();
    std::vector<float> columnOffsets(static_cast<std::size_t>(bounds.Width()));
    for (int x = bounds.left; x < bounds.right; ++x)
        columnOffsets[static_cast<std::size_t>(x - bounds.left)] = mask.ColumnOffset(x);
    // Every pixel is blended by itself: idle pool threads take bands of them. A row's
    // shares are worked out first, LaneCount pixels at a time.
    const int width = bounds.Width();
    const VectorInstructions instructions = WidestVectorInstructions();
    RunOnStrips(work, TileTaskBands(), [&](Image<float>& band) {
        std::vector<float> shares(static_cast<std::size_t>(width));
        RunWithVectorInstructions(instructions, [&] {
            ForEachRow(band, context.abortTester, nullptr, [&](float* colour, int y) {
                const float rowOffset = mask.RowOffset(y);
                AlongRun(width, [&](int i, auto lanes) {
                    using Floats = decltype(lanes);
                    StoreLanes(&shares[static_cast<std::size_t>(i)],
                               mask.At(LoadLanes(&columnOffsets[static_cast<std::size_t>(i)], lanes),
                                       Splat<Floats>(rowOffset)));
                });
                float* pixel = colour - colourOffset;
                const float* blurredPixel = blurred.PixelAddress(bounds.left, y);
                for (int i = 0; i < width; ++i, pixel += band.pixelStride, blurredPixel += blurred.pixelStride)
                    BlendPixels(shares[static_cast<std::size_t>(i)] * strength, pixel, blurredPixel, pixel, samples);
            });
        });
    });
}

template <typename T>
void Sharpen(const RenderContext<T>& context, const OpticsSettings& settings, ProgressUpdateSink* progress,
             Image<float>& work, Image<float>& unsharpened, bool colour)
{
    const float amount = static_cast<float>(settings.sharpenAmount) * SharpenAmountScale;
    const bool brightnessOnly = colour && settings.sharpenBrightnessOnly;
    CopyOnBands(unsharpened, work, work.Bounds());
    UnsharpMask(unsharpened, work, work.Bounds(), settings.sharpenSigma, amount, settings.sharpenThreshold,
                brightnessOnly, context.abortTester, progress, 0.0, 1.0);
}

// The part of image that can still reach needed through steps of this reach. Where the
// working image stops at the picture's edge, so does the part, and a step sees the same
// edge as on the whole working image.
IntRect ReachingRect(const Image<float>& image, const IntRect& needed, int reach)
{
    return ViewWithin(image, needed.Inflated(reach)).Bounds();
}

} // namespace

StepMemory BlurSharpenAndHalationMemory(const ParameterMap& parameters)
{
    // As OpticsSettings reads them: the radii do not matter, the part is cut from the
    // working image.
    const bool any = GetBlurStrength(parameters) > 0.0f
                     || GetDoubleParameter(parameters, ParameterCodes::SharpenAmount) > 0.0
                     || GetDoubleParameter(parameters, ParameterCodes::HalationOpacity) > 0.0;
    return any ? StepMemory{1.0, 0} : StepMemory{};
}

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
    const OpticsSettings settings(context);
    if (settings.blurStrength <= 0.0f && settings.sharpenAmount <= 0.0 && settings.halationOpacity <= 0.0)
        return;

    // Each step needs right only what the steps after it read: the blur works on needed
    // grown by its own and the sharpening's reach, the sharpening on needed grown by its
    // own. The halation, first, has the whole margin to itself.
    const bool blurs = settings.blurStrength > 0.0f;
    const bool sharpens = settings.sharpenAmount > 0.001;
    const int sharpenReach = sharpens ? ExactReach(settings.sharpenSigma) : 0;
    const int blurReach = blurs ? ExactReach(settings.blurSigma) : 0;
    const IntRect blurRect = ReachingRect(work, needed, blurReach + sharpenReach);
    const IntRect sharpenRect = ReachingRect(work, needed, sharpenReach);

    PremultiplyAlpha(work);
    // The steps after the halation keep their own copy of what they work on; the glow is
    // then made in the working image itself, which afterwards serves as their scratch, so
    // only one image of the working image's size is ever alive.
    Image<float> part(work.layout, blurRect);
    CopyOnBands(part, work, blurRect);
    ApplyHalationToPart(context, blurProgress, work, part, colour);
    if (blurs) {
        Image<float> blurScratch(work, blurRect);
        BlurThroughLens(context, settings, blurProgress, part, blurScratch);
    }
    if (sharpens) {
        Image<float> sharpenPart(part, sharpenRect);
        Image<float> sharpenScratch(work, sharpenRect);
        Sharpen(context, settings, sharpenProgress, sharpenPart, sharpenScratch, colour);
    }
    UnpremultiplyAlpha(part);
    work.layout.alphaMode = part.layout.alphaMode;
    CopyOnBands(work, part, needed);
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

/*
 * Makes bright areas of a picture bleed light into their surroundings. The three entry points all
 * end in GlowChannels and differ in how many colour channels glow and in whether the second image
 * already holds the picture. There the picture is copied into the glow image if needed, reduced to
 * its highlights, blurred, and screened back over the working image. That order is fixed, and it
 * uses up the glow image: afterwards it holds blurred highlights, not the picture.
 */
#include "render/steps/ApplyHalation.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/blur/RecursiveGaussianBlur.h"
#include "render/framework/RunOnStrips.h"
#include "render/pixels/ForEachPixel.h"
#include "render/steps/ApplyHalationInternal.h"
#include "render/steps/EffectSizes.h"

namespace {

// Whether every sample of image's rows is one the glow works on, the pixels side by side:
// then a row is one run of samples, taken LaneCount at a time.
bool RowsAreRuns(const Image<float>& image, int channels)
{
    // An RGB image with alpha fails for 3 channels, since a run would also change the alpha
    // samples; so does plain RGB when only 1 channel glows.
    return channels == image.layout.totalChannels && image.pixelStride == channels;
}

// What the glow reads of the parameters, once per call.
struct HalationSettings
{
    template <typename T>
    explicit HalationSettings(const RenderContext<T>& context)
    {
        const ParameterMap& parameters = *context.parameters;
        opacityPercent = GetDoubleParameter(parameters, ParameterCodes::HalationOpacity);
        // A wider spread lowers the brightness from which highlights glow.
        threshold = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::HalationSpread) * -0.005 + 0.7);
    }

    double opacityPercent;
    // A spread of 0 gives 0.7, 40 gives 0.5 and 100 gives 0.2.
    float threshold;
};

// With glowHoldsPicture the copy is skipped, so the caller must have filled glow beforehand, at
// least wherever work has pixels.
template <typename T>
void GlowChannels(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work, Image<float>& glow,
                  int channels, bool glowHoldsPicture = false)
{
    const HalationSettings settings(context);
    // Leaving before the copy keeps both images untouched when there is nothing to add.
    if (settings.opacityPercent <= 0.0)
        return;
    const float threshold = settings.threshold;
    const float opacity = static_cast<float>(settings.opacityPercent * 0.01);
    // The glow's radius at the render scale.
    const double sigma = GetHalationRadiusInPixels(*context.parameters, context.imageRect) / context.inverseScale;

    // Every pixel of the two per-pixel passes is treated by itself: idle pool threads take
    // bands of them.
    if (!glowHoldsPicture)
        CopyOnBands(glow, work, work.Bounds());
    // Runs over glow's own bounds, which may reach past work's, so highlights just outside work
    // can still shine into it.
    RunOnStrips(glow, TileTaskBands(), [&](Image<float>& band) {
        if (RowsAreRuns(band, channels)) {
            // Counted in samples, not pixels: 100 pixels of 3 channels make 300.
            const int count = band.Bounds().Width() * channels;
            ForEachRow(band, nullptr, nullptr, [&](float* row, int) {
                AlongRun(count, [&](int i, auto lanes) {
                    StoreLanes(row + i, HalationHighlight(LoadLanes(row + i, lanes), threshold));
                });
            });
            // Leaves only this band's lambda; the blur and the screening still follow.
            return;
        }
        ForEachPixel(band, nullptr, nullptr, [&](float* colour, int, int) {
            for (int channel = 0; channel < channels; ++channel)
                colour[channel] = HalationHighlight(colour[channel], threshold);
        });
    });
    // Each blurred pixel draws on its neighbours, so this waits until all bands are reduced to
    // highlights and takes the image whole. It is the one pass given the progress sink.
    RecursiveGaussianBlur(glow, sigma, context.abortTester, true, progress, 0.0, 1.0);
    // Taken from work's layout but applied to glow's pixels, so both images must order their
    // channels alike.
    const int colourOffset = work.layout.FirstColourIndex();
    RunOnStrips(work, TileTaskBands(), [&](Image<float>& band) {
        // Both images must be runs, because one index i addresses the same sample in each.
        if (RowsAreRuns(band, channels) && RowsAreRuns(glow, channels)) {
            const int left = band.Bounds().left;
            const int count = band.Bounds().Width() * channels;
            ForEachRow(band, context.abortTester, nullptr, [&](float* row, int y) {
                // Looked up by picture coordinates, so glow may have different bounds from work as
                // long as it covers them.
                const float* light = glow.PixelAddress(left, y);
                AlongRun(count, [&](int i, auto lanes) {
                    const auto colour = LoadLanes(row + i, lanes);
                    StoreLanes(row + i, ScreenGlow(colour, LoadLanes(light + i, lanes), opacity));
                });
            });
            return;
        }
        ForEachPixel(band, context.abortTester, nullptr, [&](float* colour, int x, int y) {
            const float* light = glow.PixelAddress(x, y) + colourOffset;
            for (int channel = 0; channel < channels; ++channel)
                colour[channel] = ScreenGlow(colour[channel], light[channel], opacity);
        });
    });
}

} // namespace

template <typename T>
void ApplyHalation(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work,
                   Image<float>& glow)
{
    GlowChannels(context, progress, work, glow, work.layout.colourChannels);
}

template <typename T>
void ApplySingleChannelHalation(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work,
                                Image<float>& glow)
{
    // The minimum gives 1 for any layout with colour and 0 for one without, where the channel
    // loops then do nothing.
    GlowChannels(context, progress, work, glow, std::min(work.layout.colourChannels, 1));
}

// light must already hold the picture and is overwritten; part receives the glow. The two swap
// places in the call to GlowChannels, which takes the image to change first.
template <typename T>
void ApplyHalationToPart(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& light,
                         Image<float>& part, bool colour)
{
    const int channels = colour ? part.layout.colourChannels : std::min(part.layout.colourChannels, 1);
    GlowChannels(context, progress, part, light, channels, true);
}

// The templates are defined in this source file, so other files can link only to the sample types
// listed here; a new one needs its own line for each function.
template void ApplyHalation(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, Image<float>&);
template void ApplyHalation(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, Image<float>&);
template void ApplyHalation(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, Image<float>&);
template void ApplySingleChannelHalation(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, Image<float>&);
template void ApplySingleChannelHalation(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, Image<float>&);
template void ApplySingleChannelHalation(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, Image<float>&);
template void ApplyHalationToPart(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, Image<float>&,
                                  bool);
template void ApplyHalationToPart(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, Image<float>&,
                                  bool);
template void ApplyHalationToPart(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, Image<float>&, bool);

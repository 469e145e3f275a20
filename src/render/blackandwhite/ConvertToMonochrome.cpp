#include "render/blackandwhite/ConvertToMonochrome.h"

#include "imaging/color/ColorModel.h"
#include "imaging/color/RgbToHsv.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/blackandwhite/ChannelMixerSetting.h"
#include "render/curves/BiasCurve.h"
#include "render/pixels/ConvertToFloat.h"
#include "render/pixels/ForEachPixel.h"
#include "render/pixels/ViewWithin.h"

namespace {

// The hue bands the colour contrast acts in (hue 0..1): blues darken, greens brighten.
// Where the two overlap, between 0.4583 and 0.5, both act.
struct HueBand
{
    float start;
    float end;
    float width;
};
constexpr HueBand BlueBand{0.4583f, 0.75f, 0.2917f};
constexpr HueBand GreenBand{0.15f, 0.5f, 0.35f};

// What the conversion reads of the parameters, once per call.
struct MonochromeSettings
{
    explicit MonochromeSettings(const ParameterMap& parameters)
    {
        ChannelMixerSetting mixer;
        ParseChannelMixer(GetStringParameter(parameters, ParameterCodes::ChannelMixer), mixer);
        red = static_cast<float>(mixer.red) * 0.01f;
        green = static_cast<float>(mixer.green) * 0.01f;
        blue = static_cast<float>(mixer.blue) * 0.01f;
        contrast = static_cast<float>(GetDoubleParameterInRange(parameters, ParameterCodes::ColorContrast)) * 0.01f;
        // Stronger contrast also bends the band weights and the saturation towards 1.
        bend = BiasCurve::ThroughMidpoint(0.1f * contrast + 0.5f);
    }

    float red;
    float green;
    float blue;
    // 0..1.
    float contrast;
    BiasCurve bend;
};

// A bump over a hue band: 1 in its middle, 0 at its ends.
float BandWeight(float hue, const HueBand& band)
{
    const float t = (hue - band.start) / band.width - 0.5f;
    const float w = 1.0f - 4.0f * t * t;
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

// The factor the colour contrast puts on the mixed grey of a pixel of this hue and
// saturation.
float ColourContrastFactor(const MonochromeSettings& settings, float hue, float saturation)
{
    const float c = settings.contrast;
    const BiasCurve& bend = settings.bend;
    float darken = 1.0f;
    if (hue >= BlueBand.start && hue <= BlueBand.end)
        darken = 1.0f - bend.Apply(BandWeight(hue, BlueBand)) * c * bend.Apply(saturation);
    float brighten = 1.0f;
    if (hue >= GreenBand.start && hue <= GreenBand.end)
        brighten = bend.Apply(BandWeight(hue, GreenBand)) * (2.0f * c) * bend.Apply(saturation) + 1.0f;
    return darken * brighten;
}

// Written so that a NaN (from absurd mixer weights) becomes 0.
float ClampToUnit(float v)
{
    return v >= 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

template <typename T>
float MixedGrey(const MonochromeSettings& settings, const T* colour)
{
    const float r = ToWorkingValue<T>(colour[0]);
    const float g = ToWorkingValue<T>(colour[1]);
    const float b = ToWorkingValue<T>(colour[2]);
    const float mix = r * settings.red + g * settings.green + b * settings.blue;
    // Without colour contrast both factors are exactly 1: the hue need not be known.
    if (settings.contrast == 0.0f)
        return ClampToUnit(mix);
    const double rgb[3] = {r, g, b};
    double hsv[3];
    RgbToHsv<double>(rgb, hsv);
    return ClampToUnit(ColourContrastFactor(settings, static_cast<float>(hsv[0]), static_cast<float>(hsv[1])) * mix);
}

} // namespace

PixelLayout MonochromeLayout(const PixelLayout& photo)
{
    return PixelLayout{GrayModel, 1, photo.hasAlpha, 1, 1, 0}.Consistent();
}

template <typename T>
void ConvertToMonochrome(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working)
{
    const Image<T>& source = *context.inputImage;
    const MonochromeSettings settings(*context.parameters);
    const PixelLayout& layout = source.layout;
    const int firstColour = layout.FirstColourIndex();
    const int alpha = layout.AlphaIndex();
    const bool takesAlpha = layout.hasAlpha && working.layout.hasAlpha;
    // A photo of fewer than three colours has nothing to mix; its first colour is the grey.
    const bool mixes = layout.colourModel != GrayModel && layout.colourChannels >= 3;
    Image<float> area = ViewWithin(working, source.Bounds());
    const int left = area.Bounds().left;
    const int right = area.Bounds().right;
    ForEachRow(area, context.abortTester, progress, [&](float* grey, int y) {
        const T* pixel = source.PixelAddress(left, y);
        for (int x = left; x < right; ++x, pixel += source.pixelStride, grey += area.pixelStride) {
            grey[0] = mixes ? MixedGrey(settings, pixel + firstColour) : ToWorkingValue<T>(pixel[firstColour]);
            if (takesAlpha)
                grey[1] = ToWorkingValue<T>(pixel[alpha]);
        }
    });
}

template void ConvertToMonochrome(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ConvertToMonochrome(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ConvertToMonochrome(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

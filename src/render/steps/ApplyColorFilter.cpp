/*
 * Tints the float working image and then changes its saturation, pixel by pixel. The parameters
 * are read once into a settings object, and the two lens colours are folded into one multiplier
 * per channel before the pixel loop starts. Each pixel is then filtered, its hue is taken from the
 * filtered result, and that hue picks the saturation factor applied last.
 */
#include "render/steps/ApplyColorFilter.h"

#include <cmath>

#include "imaging/color/BVColor.h"
#include "imaging/color/RgbToHsv.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/pixels/ForEachPixel.h"
#include "render/steps/ApplyColorFilterInternal.h"

namespace {

// A colour parameter as three floats 0..1; an unreadable text gives the default grey.
void ReadColour(const ParameterMap& parameters, int code, float colour[3])
{
    BVColor value;
    value.FromString(GetStringParameter(parameters, code));
    unsigned char rgb[3];
    value.ToRgb8(rgb[0], rgb[1], rgb[2]);
    for (int channel = 0; channel < 3; ++channel)
        colour[channel] = static_cast<float>(rgb[channel]) / 255.0f;
}

// Maps -100 to 0 (grey), 0 to 1 (unchanged) and 50 to 1.5. A value below -100 gives a negative
// factor here, which SaturationFactorForHue raises to 0.
float SaturationFactor(double percent)
{
    return 1.0f + static_cast<float>(percent) * 0.01f;
}

// What the colour filter reads of the parameters, once per call.
struct ColorFilterSettings
{
    explicit ColorFilterSettings(const ParameterMap& parameters)
        : density(GetDoubleParameter(parameters, ParameterCodes::FilterDensity)),
          coolingWarming(GetDoubleParameter(parameters, ParameterCodes::CoolingWarming)),
          red(GetDoubleParameter(parameters, ParameterCodes::RedSaturation)),
          green(GetDoubleParameter(parameters, ParameterCodes::GreenSaturation)),
          blue(GetDoubleParameter(parameters, ParameterCodes::BlueSaturation)),
          master(GetDoubleParameter(parameters, ParameterCodes::MasterSaturation)),
          preserveBrightness(GetBoolParameter(parameters, ParameterCodes::PreserveBrightness))
    {
        ReadColour(parameters, ParameterCodes::FilterColor, filterColour);
        // At exactly 0 the cooling colour is read, but its strength is then 0 and StackLensFilter
        // leaves the filter as it was.
        ReadColour(parameters, coolingWarming > 0 ? ParameterCodes::WarmingColor : ParameterCodes::CoolingColor,
                   warmOrCool);
    }

    bool HasEffect() const
    {
        // The colours and preserveBrightness don't count, since with zero strengths the filter
        // stays clear and there is no brightness change to undo.
        return !(density == 0 && coolingWarming == 0 && red == 0 && green == 0 && blue == 0 && master == 0);
    }

    // Percent, as the parameters hold them.
    double density;
    double coolingWarming;
    double red;
    double green;
    double blue;
    double master;
    bool preserveBrightness;
    float filterColour[3];
    // The warming colour for positive "Cooling/Warming", else the cooling colour.
    float warmOrCool[3];
};

} // namespace

template <typename T>
void ApplyColorFilter(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const ColorFilterSettings settings(*context.parameters);
    if (!settings.HasEffect() || work.layout.colourChannels < 3)
        return;

    // Starts clear, so each stacked colour only multiplies in its share: a channel of 0.2 at
    // density 25 gives 0.2 + 0.8 * 0.75 = 0.8.
    float filter[3] = {1.0f, 1.0f, 1.0f};
    StackLensFilter(filter, settings.filterColour, static_cast<float>(settings.density * 0.01));
    // The sign has already chosen the colour, so only the magnitude sets the strength.
    StackLensFilter(filter, settings.warmOrCool, static_cast<float>(std::fabs(settings.coolingWarming) * 0.01));
    const bool preserveBrightness = settings.preserveBrightness;
    const SaturationFactors factors{SaturationFactor(settings.red), SaturationFactor(settings.green),
                                    SaturationFactor(settings.blue), SaturationFactor(settings.master)};

    ForEachPixel(work, context.abortTester, progress, [&](float* pixel, int, int) {
        FilterPixel(filter, preserveBrightness, pixel);
        float hsv[3];
        RgbToHsv<float>(pixel, hsv);
        SaturateAroundMean(SaturationFactorForHue(hsv[0], factors), pixel);
    });
}

// The template's body is visible only here, so each sample type callers use must be instantiated;
// the working image is float in all three.
template void ApplyColorFilter(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorFilter(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorFilter(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

#include "render/steps/ApplyColorFilter.h"

#include <cmath>

#include "imaging/BVColor.h"
#include "imaging/RgbToHsv.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "render/pixels/ForEachPixel.h"

namespace {

constexpr int FilterColor = FourCharCode("CFfc");
constexpr int FilterDensity = FourCharCode("CFfd");
constexpr int CoolingWarming = FourCharCode("CFwa");
constexpr int WarmingColor = FourCharCode("CFwc");
constexpr int CoolingColor = FourCharCode("CFco");
constexpr int PreserveBrightness = FourCharCode("CFpb");
constexpr int MasterSaturation = FourCharCode("CFsb");
constexpr int RedSaturation = FourCharCode("CSbr");
constexpr int GreenSaturation = FourCharCode("CSbg");
constexpr int BlueSaturation = FourCharCode("CSbb");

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

float SaturationFactor(double percent)
{
    return 1.0f + static_cast<float>(percent) * 0.01f;
}

} // namespace

template <typename T>
void ApplyColorFilter(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const ParameterMap& parameters = *context.parameters;
    const double density = GetDoubleParameter(parameters, FilterDensity);
    const double coolingWarming = GetDoubleParameter(parameters, CoolingWarming);
    const double red = GetDoubleParameter(parameters, RedSaturation);
    const double green = GetDoubleParameter(parameters, GreenSaturation);
    const double blue = GetDoubleParameter(parameters, BlueSaturation);
    const double master = GetDoubleParameter(parameters, MasterSaturation);
    if ((density == 0 && coolingWarming == 0 && red == 0 && green == 0 && blue == 0 && master == 0)
        || work.layout.colourChannels < 3)
        return;

    float filterColour[3];
    float warmOrCool[3];
    ReadColour(parameters, FilterColor, filterColour);
    ReadColour(parameters, coolingWarming > 0 ? WarmingColor : CoolingColor, warmOrCool);
    float filter[3] = {1.0f, 1.0f, 1.0f};
    StackLensFilter(filter, filterColour, static_cast<float>(density * 0.01));
    StackLensFilter(filter, warmOrCool, static_cast<float>(std::fabs(coolingWarming) * 0.01));
    const bool preserveBrightness = GetBoolParameter(parameters, PreserveBrightness);
    const SaturationFactors factors{SaturationFactor(red), SaturationFactor(green), SaturationFactor(blue),
                                    SaturationFactor(master)};

    ForEachPixel(work, context.abortTester, progress, [&](float* pixel, int, int) {
        FilterPixel(filter, preserveBrightness, pixel);
        float hsv[3];
        RgbToHsv<float>(pixel, hsv);
        SaturateAroundMean(SaturationFactorForHue(hsv[0], factors), pixel);
    });
}

template void ApplyColorFilter(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorFilter(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorFilter(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

#include "render/steps/ApplyDyeColors.h"

#include "imaging/BVColor.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "render/pixels/ForEachPixel.h"

namespace {

constexpr int EnableStrip1 = FourCharCode("CFs1");
constexpr int ColorSystem = FourCharCode("CGcs");
constexpr int AdditiveSystem = FourCharCode("CGad");
constexpr int DyeColorCodes[DyeStripCount] = {FourCharCode("CFd1"), FourCharCode("CFd2"), FourCharCode("CFd3")};
// Filter amount codes by component (red, yellow, green, cyan, blue, magenta) and strip.
constexpr int FilterCodes[DyeComponentCount][DyeStripCount] = {
    {FourCharCode("CFr1"), FourCharCode("CFr2"), FourCharCode("CFr3")},
    {FourCharCode("CFy1"), FourCharCode("CFy2"), FourCharCode("CFy3")},
    {FourCharCode("CFg1"), FourCharCode("CFg2"), FourCharCode("CFg3")},
    {FourCharCode("CFc1"), FourCharCode("CFc2"), FourCharCode("CFc3")},
    {FourCharCode("CFb1"), FourCharCode("CFb2"), FourCharCode("CFb3")},
    {FourCharCode("CFm1"), FourCharCode("CFm2"), FourCharCode("CFm3")},
};

DyeStrips ReadDyeStrips(const ParameterMap& parameters)
{
    int amounts[DyeComponentCount][DyeStripCount];
    for (int component = 0; component < DyeComponentCount; ++component)
        for (int strip = 0; strip < DyeStripCount; ++strip)
            amounts[component][strip] = GetIntParameter(parameters, FilterCodes[component][strip]);
    unsigned char dyes[DyeStripCount][3];
    for (int strip = 0; strip < DyeStripCount; ++strip) {
        // An unreadable colour text leaves the default grey.
        BVColor dye;
        dye.FromString(GetStringParameter(parameters, DyeColorCodes[strip]));
        dye.ToRgb8(dyes[strip][0], dyes[strip][1], dyes[strip][2]);
    }
    const bool additive = GetIntParameter(parameters, ColorSystem) == AdditiveSystem;
    return MakeDyeStrips(amounts, dyes, additive);
}

} // namespace

template <typename T>
void ApplyDyeColors(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const ParameterMap& parameters = *context.parameters;
    if (!GetBoolParameter(parameters, EnableStrip1) || work.layout.colourChannels < 3)
        return;
    const DyeStrips strips = ReadDyeStrips(parameters);
    ForEachPixel(work, context.abortTester, progress, [&strips](float* rgb, int, int) { PrintThroughDyeStrips(strips, rgb); });
}

template void ApplyDyeColors(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDyeColors(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDyeColors(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

/*
 * Turns the step's parameters into one set of strip coefficients, then runs every pixel of the
 * float working image through them in place. The parameter lookups and colour parsing happen once,
 * before the pixel loop, which afterwards reads only the derived coefficients. The colour
 * arithmetic itself sits in the internal header, so this code decides just when the step runs and
 * what feeds it.
 */
#include "render/steps/ApplyDyeColors.h"

#include "imaging/color/BVColor.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/pixels/ForEachPixel.h"
#include "render/steps/ApplyDyeColorsInternal.h"

namespace {

// Indexed by strip, in the same order as the columns of FilterCodes, so that a strip's dye and its
// filters stay paired.
constexpr int DyeColorCodes[DyeStripCount] = {ParameterCodes::DyeColor1, ParameterCodes::DyeColor2,
                                              ParameterCodes::DyeColor3};
// Filter amount codes by component (red, yellow, green, cyan, blue, magenta) and strip.
constexpr int FilterCodes[DyeComponentCount][DyeStripCount] = {
    {ParameterCodes::RedFilter1, ParameterCodes::RedFilter2, ParameterCodes::RedFilter3},
    {ParameterCodes::YellowFilter1, ParameterCodes::YellowFilter2, ParameterCodes::YellowFilter3},
    {ParameterCodes::GreenFilter1, ParameterCodes::GreenFilter2, ParameterCodes::GreenFilter3},
    {ParameterCodes::CyanFilter1, ParameterCodes::CyanFilter2, ParameterCodes::CyanFilter3},
    {ParameterCodes::BlueFilter1, ParameterCodes::BlueFilter2, ParameterCodes::BlueFilter3},
    {ParameterCodes::MagentaFilter1, ParameterCodes::MagentaFilter2, ParameterCodes::MagentaFilter3},
};

// The step's settings: the strips derived from the parameters, read once per call.
DyeStrips ReadDyeStrips(const ParameterMap& parameters)
{
    // Percentages go on unclamped: 25 for red becomes a loss of 0.75, so a pure red pixel (1, 0,
    // 0) reads 1 - 0.75 = 0.25 on that strip.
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
    // Any value other than the additive one selects the subtractive system, where dyes are stored
    // as complements.
    const int system = GetIntParameter(parameters, ParameterCodes::ColorSystem);
    return MakeDyeStrips(amounts, dyes, system == ParameterCodes::ColorSystemAdditive);
}

} // namespace

template <typename T>
void ApplyDyeColors(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const ParameterMap& parameters = *context.parameters;
    // The pixel function reads and writes three consecutive samples, so narrower images must leave
    // here.
    if (!GetBoolParameter(parameters, ParameterCodes::EnableStrip1) || work.layout.colourChannels < 3)
        return;
    const DyeStrips strips = ReadDyeStrips(parameters);
    ForEachPixel(work, context.abortTester, progress, [&strips](float* rgb, int, int) { PrintThroughDyeStrips(strips, rgb); });
}

// The template's body is visible only here, so each sample type needs its instantiation; T affects
// the context alone, as work is float throughout.
template void ApplyDyeColors(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDyeColors(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDyeColors(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);

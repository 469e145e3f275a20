/*
 * Runs the dye step over small float pictures and checks which switch turns it on, the grey that a
 * white dye gives, and the result when no colour system is set. Two tests share one path:
 * GreyMakingStrips builds the parameters, Dyed sends a test picture through the step, and the
 * result is compared with the untouched input. The last test fills two pixels by hand and calls
 * the step directly, since it needs exact white and black.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyDyeColors.h"

namespace {

using namespace ParameterCodes;

const IntRect Picture(0, 0, 96, 64);

void SetAllFilters(ParameterMap& parameters, int strip, int amount)
{
    // The six filter amounts of each strip: red, yellow, green, cyan, blue, magenta.
    const int filters[3][6] = {
        {RedFilter1, YellowFilter1, GreenFilter1, CyanFilter1, BlueFilter1, MagentaFilter1},
        {RedFilter2, YellowFilter2, GreenFilter2, CyanFilter2, BlueFilter2, MagentaFilter2},
        {RedFilter3, YellowFilter3, GreenFilter3, CyanFilter3, BlueFilter3, MagentaFilter3},
    };
    // Strips count from 1, so 1 is taken off to find the row; a strip outside 1 to 3 would read
    // beyond the table.
    for (const int code : filters[strip - 1])
        parameters[code] = amount;
}

// Strip 1 passes everything and prints white; strips 2 and 3 print black.
ParameterMap GreyMakingStrips(bool strip1, bool strip2, bool strip3)
{
    ParameterMap parameters;
    parameters[EnableStrip1] = strip1;
    parameters[EnableStrip2] = strip2;
    parameters[EnableStrip3] = strip3;
    parameters[ColorSystem] = ColorSystemAdditive;
    parameters[DyeColor1] = QStringLiteral("RGB: 255 255 255 ");
    parameters[DyeColor2] = QStringLiteral("RGB: 0 0 0 ");
    parameters[DyeColor3] = QStringLiteral("RGB: 0 0 0 ");
    // Strips 2 and 3 get no filter amounts: with a black dye they add no light in the additive
    // system, so strip 1 alone decides the result.
    SetAllFilters(parameters, 1, 100);
    return parameters;
}

// T sets the type of the render context, while the picture stays float. The whole picture goes
// through as one tile without a margin.
template <typename T>
Image<float> Dyed(const Image<float>& picture, ParameterMap parameters)
{
    NeverAborts never;
    const RenderContext<T> context = MakeStepContext<T>(picture.Bounds(), parameters, never);
    return RunInTiles(picture, 1, 0, [&](Image<float>& work) { ApplyDyeColors(context, nullptr, work); });
}

TEST(ApplyDyeColors, StripSwitchGatesEverything)
{
    // Strips 2 and 3 have switches of their own in the declarations, but only strip 1's
    // switch is read: it turns all three on and off together.
    struct GateCase
    {
        bool strip1, strip2, strip3;
        bool changes;
    };
    // Opposite settings: strip 1 off with the others on must leave the samples alone, and strip 1
    // on with the others off must change some.
    const GateCase cases[] = {{false, true, true, false}, {true, false, false, true}};
    const Image<float> picture = MakeTestPicture(Picture, RgbaLayout);
    for (const GateCase& c : cases) {
        const Image<float> work = Dyed<unsigned char>(picture, GreyMakingStrips(c.strip1, c.strip2, c.strip3));
        EXPECT_EQ(!SameSamples(work, picture), c.changes) << "strip 1 " << c.strip1;
    }
}

TEST(ApplyDyeColors, WhiteDyeOnAnAllPassStripGivesGreyOfTheLargestSampleAndKeepsAlpha)
{
    const Image<float> picture = MakeTestPicture(Picture, RgbaLayout);
    const Image<float> work = Dyed<unsigned short>(picture, GreyMakingStrips(true, false, false));
    for (int y = Picture.top; y < Picture.bottom; y += 7)
        for (int x = Picture.left; x < Picture.right; x += 5) {
            const float* in = picture.PixelAddress(x, y);
            const float* out = work.PixelAddress(x, y);
            // A pixel of 0.2, 0.6 and 0.4 should come out as 0.6 in all three colours.
            const float largest = std::max(in[0], std::max(in[1], in[2]));
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(out[channel], largest, 1e-6f) << x << ", " << y;
            EXPECT_EQ(out[3], in[3]) << "alpha untouched at " << x << ", " << y;
        }
}

TEST(ApplyDyeColors, MissingColourSystemMeansSubtractive)
{
    // Without 'CGcs' the stacked dyes act: white stays white, black stays black.
    ParameterMap parameters;
    // Strip 1's switch is enough to put all three dyes to work.
    parameters[EnableStrip1] = true;
    parameters[DyeColor1] = QStringLiteral("RGB: 255 0 0 ");
    parameters[DyeColor2] = QStringLiteral("RGB: 0 255 0 ");
    parameters[DyeColor3] = QStringLiteral("RGB: 0 0 255 ");
    NeverAborts never;
    const IntRect two(0, 0, 2, 1);
    const RenderContext<float> context = MakeStepContext<float>(two, parameters, never);
    Image<float> work(RgbLayout, two);
    const float white[3] = {1, 1, 1};
    const float black[3] = {0, 0, 0};
    std::copy(white, white + 3, work.PixelAddress(0, 0));
    std::copy(black, black + 3, work.PixelAddress(1, 0));
    ApplyDyeColors(context, nullptr, work);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(work.PixelAddress(0, 0)[channel], 1.0f);
        EXPECT_EQ(work.PixelAddress(1, 0)[channel], 0.0f);
    }
}

} // namespace

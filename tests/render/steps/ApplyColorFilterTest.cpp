/*
 * Runs the colour filter step on small float images and compares each result with what the
 * settings predict. The first test walks a table in which each row pairs settings with a check
 * function, and that function sees a pixel before and after the step. The second test uses a
 * single white pixel, so the output is the combined filter colour itself and can be compared with
 * worked numbers. The step writes into the image it is given, so the first test keeps an untouched
 * copy of its input.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyColorFilter.h"

namespace {

using namespace ParameterCodes;

const IntRect Picture(0, 0, 80, 48);

struct ColorFilterCase
{
    const char* name;
    // QVariant lets the table's plain integers go into the parameter map as they are.
    QVariant density, coolingWarming, master;
    bool preserve;
    // Checks one pixel: in, out.
    void (*check)(const float* in, const float* out);
};

// The comparison is exact, so even a round trip through other arithmetic that moved the last bit
// would fail.
void Unchanged(const float* in, const float* out)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(out[channel], in[channel]);
}

// A filter of 255 0 0 at full density multiplies green and blue by 0 and red by 1, so the zeros
// are exact and red may differ only by rounding.
void GreenAndBlueGone(const float* in, const float* out)
{
    EXPECT_FLOAT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], in[3]);
}

void GreyOfTheMean(const float* in, const float* out)
{
    const float mean = (in[0] + in[1] + in[2]) / 3.0f;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(out[channel], mean, 1e-6f);
    EXPECT_EQ(out[3], in[3]);
}

// Only the range and the alpha are checked. A not-a-number fails too, because both comparisons are
// false for it.
void StaysInRange(const float* in, const float* out)
{
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_GE(out[channel], 0.0f);
        EXPECT_LE(out[channel], 1.0f);
    }
    EXPECT_EQ(out[3], in[3]);
}

const ColorFilterCase Cases[] = {
    // The six numbers at 0 switch the step off whatever the colours say.
    {"all numbers 0", 0, 0, 0, true, Unchanged},
    {"red filter at full density", 100, 0, 0, false, GreenAndBlueGone},
    {"master saturation -100", 0, 0, -100, false, GreyOfTheMean},
    {"huge saturation stays within 0..1", 0, 0, 1000, true, StaysInRange},
    {"strong warming with brightness kept", 100, 100, 0, true, StaysInRange},
};

TEST(ApplyColorFilter, WorkedCasesOverAPicture)
{
    for (const ColorFilterCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ParameterMap parameters;
        // The three colours are the same for every row, including the one that expects no change,
        // so only the numbers and the brightness switch vary.
        parameters[FilterColor] = QStringLiteral("RGB: 255 0 0 ");
        parameters[WarmingColor] = QStringLiteral("RGB: 255 128 0 ");
        parameters[CoolingColor] = QStringLiteral("RGB: 0 0 255 ");
        parameters[FilterDensity] = c.density;
        parameters[CoolingWarming] = c.coolingWarming;
        parameters[MasterSaturation] = c.master;
        parameters[PreserveBrightness] = c.preserve;
        NeverAborts never;
        const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(Picture, parameters, never);
        // The checks read a fourth component, so the picture needs a layout with alpha.
        const Image<float> picture = MakeTestPicture(Picture, RgbaLayout);
        Image<float> work = CopyOf(picture);
        ApplyColorFilter(context, nullptr, work);
        for (int y = Picture.top; y < Picture.bottom; y += 5)
            for (int x = Picture.left; x < Picture.right; x += 3)
                c.check(picture.PixelAddress(x, y), work.PixelAddress(x, y));
    }
}

TEST(ApplyColorFilter, CoolingOrWarmingPicksItsColourByTheSign)
{
    // A white pixel without brightness kept takes on the combined filter itself:
    // -30 blends 30 % of the cooling colour, +30 30 % of the warming colour.
    struct SignCase
    {
        int coolingWarming;
        float expected[3];
    };
    // For -30, red is 1 - 0.3 * (1 - 0.749) = 0.925, green 0.986 and blue stays 1. For +30, red
    // stays 1, green is 0.968 and blue 0.925. Swapping the colours would therefore show in both
    // red and blue.
    const SignCase cases[] = {
        {-30, {1.0f - 0.3f * (1.0f - 191.0f / 255.0f), 1.0f - 0.3f * (1.0f - 243.0f / 255.0f), 1.0f}},
        {30, {1.0f, 1.0f - 0.3f * (1.0f - 228.0f / 255.0f), 1.0f - 0.3f * (1.0f - 191.0f / 255.0f)}},
    };
    for (const SignCase& c : cases) {
        ParameterMap parameters;
        parameters[WarmingColor] = QStringLiteral("RGB: 255 228 191 ");
        parameters[CoolingColor] = QStringLiteral("RGB: 191 243 255 ");
        parameters[CoolingWarming] = c.coolingWarming;
        NeverAborts never;
        const IntRect one(0, 0, 1, 1);
        const RenderContext<float> context = MakeStepContext<float>(one, parameters, never);
        // This layout has no alpha, so exactly three samples per pixel are filled and compared.
        Image<float> work(RgbLayout, one);
        std::fill(work.PixelAddress(0, 0), work.PixelAddress(0, 0) + 3, 1.0f);
        ApplyColorFilter(context, nullptr, work);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(work.PixelAddress(0, 0)[channel], c.expected[channel], 1e-5f)
                << c.coolingWarming << ", channel " << channel;
    }
}

} // namespace

/*
 * Pins down how stored film parameters and the picture's rectangle become sizes in pixels: the
 * blur, sharpen and halation radii, the grain size and the margin a resize needs. Each test walks
 * a table whose rows start from the film defaults and change only the parameters they name, so the
 * defaults themselves must leave these effects off. Besides ordinary values the rows cover lower
 * limits, values outside a parameter's range and damaged or absent entries.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/EffectSizes.h"
#include "support/ImagingPrinters.h"

namespace {

using namespace ParameterCodes;

ParameterMap With(std::initializer_list<std::pair<int, QVariant>> changes)
{
    return FilmDefaults(changes);
}

TEST(EffectSizesTest, RadiiFollowTheirParametersAndThePictureSize)
{
    const struct {
        const char* name;
        ParameterMap parameters;
        IntRect image;
        float blur;
        float sharpen;
        // Scaled down in proportion from 4 pixels at 1000 x 1000, a 100 x 100 picture would get
        // 0.4, so its row shows the lower limit of 1.
        float halation;
    } cases[] = {
        {"defaults", FilmDefaults(), IntRect(0, 0, 3000, 2000), 0.0f, 0.0f, 0.0f},
        {"full lens blur", With({{BlurOpacity, 100}, {BlurRadius, 100.0}}), IntRect(0, 0, 3000, 2000), 125.0f, 0.0f,
         0.0f},
        {"push alone softens by 0.4 grains", With({{PushProcessing, 3.0}}), IntRect(0, 0, 3600, 2400), 1.12f, 0.0f,
         0.0f},
        {"blur radius beyond the curve", With({{BlurOpacity, 100}, {BlurRadius, 140.0}}), IntRect(0, 0, 3000, 2000),
         0.0f,
         0.0f, 0.0f},
        {"sharpening", With({{SharpenAmount, 50.0}}), IntRect(0, 0, 3000, 2000), 0.0f, 1.5625f, 0.0f},
        {"halation", With({{HalationOpacity, 10}}), IntRect(0, 0, 1000, 1000), 0.0f, 0.0f, 4.0f},
        {"halation at least a pixel", With({{HalationOpacity, 10}}), IntRect(0, 0, 100, 100), 0.0f, 0.0f, 1.0f},
        {"image away from the origin", With({{SharpenAmount, 50.0}}), IntRect(500, 700, 3500, 2700), 0.0f, 1.5625f,
         0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(GetBlurRadiusInPixels(c.parameters, c.image), c.blur) << c.name;
        EXPECT_FLOAT_EQ(GetSharpenRadiusInPixels(c.parameters, c.image), c.sharpen) << c.name;
        EXPECT_FLOAT_EQ(GetHalationRadiusInPixels(c.parameters, c.image), c.halation) << c.name;
    }
}

TEST(EffectSizesTest, GrainSizeIsAtLeastAPixelAndReportsTheCoveredFraction)
{
    const struct {
        const char* name;
        ParameterMap parameters;
        double scale;
        IntRect image;
        float size;
        float fraction;
    } cases[] = {
        // 2.5 pixels per 125th of a 24 mm film along 2400 pixels: 2, times 1.4 with full push.
        {"automatic, pushed", With({{PushProcessing, 3.0}}), 1.0, IntRect(0, 0, 3600, 2400), 2.8f, 1.0f},
        {"automatic, never below 1.5", FilmDefaults(), 1.0, IntRect(0, 0, 300, 200), 1.5f, 1.0f},
        {"medium format", With({{FilmFormat, FilmFormatMedium}}), 1.0, IntRect(0, 0, 5600, 5600), 2.0f, 1.0f},
        {"absolute below a pixel", With({{AutomaticGrainSize, false}, {AbsoluteGrainSize, 0.5}}), 1.0,
         IntRect(0, 0, 100, 100), 1.0f, 0.5f},
        {"preview at a quarter", With({{AutomaticGrainSize, false}, {AbsoluteGrainSize, 2.0}}), 4.0,
         IntRect(0, 0, 100, 100), 1.0f, 0.5f},
        // A damaged setting file's unknown film format is read as 35 mm film.
        {"unknown film format", With({{FilmFormat, 12345}}), 1.0, IntRect(0, 0, 3600, 2400), 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        // No row expects a negative fraction, so a call that left the output unwritten would fail
        // here.
        float fraction = -1.0f;
        EXPECT_FLOAT_EQ(GetGrainSizeInPixels(c.parameters, c.scale, &fraction, c.image), c.size) << c.name;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.name;
    }
}

TEST(EffectSizesTest, ResizeMarginStaysFiniteForEveryStoredFactor)
{
    // The key has to be removed, not set to 0: an absent factor means no resize and gives 12,
    // while a stored 0 is held at half size and gives 1013.
    ParameterMap missing = FilmDefaults();
    missing.remove(ImageResize);
    const IntRect rect(0, 0, 4000, 3000);
    // Beyond the filter's 12 pixels (and one for whole-pixel rounding), a resize reads up
    // to half the longer side times 1 - min(f, 1/f): 1000 at half size, 667 at 1.5.
    const struct {
        const char* name;
        ParameterMap parameters;
        // The margin is an int, and converting an infinite or NaN floating-point value to int is
        // undefined in C++, so the factor has to be brought into 0.5 to 1.5 first. NaN compares
        // false with everything and needs its own row, as it can slip through a clamp made of
        // comparisons.
        int margin;
    } cases[] = {
        {"no resize", FilmDefaults(), 12},
        {"half size", With({{ImageResize, 0.5}}), 1013},
        {"enlarging reads toward the centre", With({{ImageResize, 1.5}}), 680},
        {"quarter size is held at half", With({{ImageResize, 0.25}}), 1013},
        // Factors that would otherwise give infinite or enormous margins.
        {"zero", With({{ImageResize, 0.0}}), 1013},
        {"negative", With({{ImageResize, -1.0}}), 1013},
        {"tiny", With({{ImageResize, 1e-9}}), 1013},
        {"not a number", With({{ImageResize, std::numeric_limits<double>::quiet_NaN()}}), 1013},
        {"missing means no resize", missing, 12},
        {"beyond the range is held at 1.5", With({{ImageResize, 40.0}}), 680},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImageResizeMargin(c.parameters, rect), c.margin) << c.name;
    // The longer side counts even when the other is much shorter: 500 * (1 - 0.8) = 100, plus 12
    // and 1.
    EXPECT_EQ(GetImageResizeMargin(With({{ImageResize, 0.8}}), IntRect(0, 0, 1000, 100)), 12 + 1 + 100);
}

} // namespace

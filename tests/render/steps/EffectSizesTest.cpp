#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>

#include "render/steps/EffectSizes.h"
#include "support/ImagingPrinters.h"

namespace {

// The declared defaults of every parameter the helpers read.
ParameterMap Defaults()
{
    ParameterMap parameters;
    parameters.insert(FourCharCode("CFbo"), 0);
    parameters.insert(FourCharCode("CFbr"), 5.0);
    parameters.insert(FourCharCode("BWpu"), 0.0);
    parameters.insert(FourCharCode("CFsa"), 0.0);
    parameters.insert(FourCharCode("CFsr"), 25.0);
    parameters.insert(FourCharCode("IRho"), 0);
    parameters.insert(FourCharCode("IRhg"), 20.0);
    parameters.insert(FourCharCode("IMrs"), 1.0);
    parameters.insert(FourCharCode("CGau"), true);
    parameters.insert(FourCharCode("CGff"), FourCharCode("fiF1"));
    parameters.insert(FourCharCode("CGsr"), 1.0);
    parameters.insert(FourCharCode("CGsa"), 1.5);
    return parameters;
}

ParameterMap With(std::initializer_list<std::pair<int, QVariant>> changes)
{
    ParameterMap parameters = Defaults();
    for (const auto& change : changes)
        parameters.insert(change.first, change.second);
    return parameters;
}

TEST(EffectSizesTest, RadiiFollowTheirParametersAndThePictureSize)
{
    const struct {
        const char* name;
        ParameterMap parameters;
        IntRect image;
        float blur;
        float sharpen;
        float halation;
    } cases[] = {
        {"defaults", Defaults(), IntRect(0, 0, 3000, 2000), 0.0f, 0.0f, 0.0f},
        {"full lens blur", With({{FourCharCode("CFbo"), 100}, {FourCharCode("CFbr"), 100.0}}), IntRect(0, 0, 3000, 2000), 125.0f, 0.0f, 0.0f},
        {"push alone softens by 0.4 grains", With({{FourCharCode("BWpu"), 3.0}}), IntRect(0, 0, 3600, 2400), 1.12f, 0.0f, 0.0f},
        {"blur radius beyond the curve", With({{FourCharCode("CFbo"), 100}, {FourCharCode("CFbr"), 140.0}}), IntRect(0, 0, 3000, 2000), 0.0f,
         0.0f, 0.0f},
        {"sharpening", With({{FourCharCode("CFsa"), 50.0}}), IntRect(0, 0, 3000, 2000), 0.0f, 1.5625f, 0.0f},
        {"halation", With({{FourCharCode("IRho"), 10}}), IntRect(0, 0, 1000, 1000), 0.0f, 0.0f, 4.0f},
        {"halation at least a pixel", With({{FourCharCode("IRho"), 10}}), IntRect(0, 0, 100, 100), 0.0f, 0.0f, 1.0f},
        {"image away from the origin", With({{FourCharCode("CFsa"), 50.0}}), IntRect(500, 700, 3500, 2700), 0.0f, 1.5625f, 0.0f},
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
        {"automatic, pushed", With({{FourCharCode("BWpu"), 3.0}}), 1.0, IntRect(0, 0, 3600, 2400), 2.8f, 1.0f},
        {"automatic, never below 1.5", Defaults(), 1.0, IntRect(0, 0, 300, 200), 1.5f, 1.0f},
        {"medium format", With({{FourCharCode("CGff"), FourCharCode("fiF2")}}), 1.0, IntRect(0, 0, 5600, 5600), 2.0f, 1.0f},
        {"absolute below a pixel", With({{FourCharCode("CGau"), false}, {FourCharCode("CGsa"), 0.5}}), 1.0, IntRect(0, 0, 100, 100), 1.0f, 0.5f},
        {"preview at a quarter", With({{FourCharCode("CGau"), false}, {FourCharCode("CGsa"), 2.0}}), 4.0, IntRect(0, 0, 100, 100), 1.0f, 0.5f},
        // A damaged setting file's unknown film format is read as 35 mm film.
        {"unknown film format", With({{FourCharCode("CGff"), 12345}}), 1.0, IntRect(0, 0, 3600, 2400), 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        float fraction = -1.0f;
        EXPECT_FLOAT_EQ(GetGrainSizeInPixels(c.parameters, c.scale, &fraction, c.image), c.size) << c.name;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.name;
    }
}

TEST(EffectSizesTest, ResizeMarginStaysFiniteForEveryStoredFactor)
{
    ParameterMap missing = Defaults();
    missing.remove(FourCharCode("IMrs"));
    const IntRect rect(0, 0, 4000, 3000);
    // Beyond the filter's 12 pixels (and one for whole-pixel rounding), a resize reads up
    // to half the longer side times 1 - min(f, 1/f): 1000 at half size, 667 at 1.5.
    const struct {
        const char* name;
        ParameterMap parameters;
        int margin;
    } cases[] = {
        {"no resize", Defaults(), 12},
        {"half size", With({{FourCharCode("IMrs"), 0.5}}), 1013},
        {"enlarging reads toward the centre", With({{FourCharCode("IMrs"), 1.5}}), 680},
        {"quarter size is held at half", With({{FourCharCode("IMrs"), 0.25}}), 1013},
        // Factors that would otherwise give infinite or enormous margins.
        {"zero", With({{FourCharCode("IMrs"), 0.0}}), 1013},
        {"negative", With({{FourCharCode("IMrs"), -1.0}}), 1013},
        {"tiny", With({{FourCharCode("IMrs"), 1e-9}}), 1013},
        {"not a number", With({{FourCharCode("IMrs"), std::numeric_limits<double>::quiet_NaN()}}), 1013},
        {"missing means no resize", missing, 12},
        {"beyond the range is held at 1.5", With({{FourCharCode("IMrs"), 40.0}}), 680},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImageResizeMargin(c.parameters, rect), c.margin) << c.name;
    EXPECT_EQ(GetImageResizeMargin(With({{FourCharCode("IMrs"), 0.8}}), IntRect(0, 0, 1000, 100)), 12 + 1 + 100);
}

} // namespace

/*
 * Checks the HSV, RGB and CMYK conversions against tables of known colours, with hue, like the
 * other components, on a scale of 0 to 1. The HSV tests are typed and run for float and double
 * through ExpectConversion, while the CMYK test uses double alone. RGB to HSV cases are also run
 * backwards, so each row must hold in both directions within the tolerance of ExpectNear.
 */
#include <gtest/gtest.h>

#include <limits>

#include "imaging/color/CmykToRgb.h"
#include "imaging/color/HsvToRgb.h"
#include "imaging/color/RgbToHsv.h"

namespace {

struct Triple
{
    double a, b, c;
};

template <typename T>
void ExpectNear(const T actual[3], const Triple& expected)
{
    EXPECT_NEAR(actual[0], expected.a, 1e-6);
    EXPECT_NEAR(actual[1], expected.b, 1e-6);
    EXPECT_NEAR(actual[2], expected.c, 1e-6);
}

struct Conversion
{
    Triple from;
    Triple to;
};

template <typename T>
void ExpectConversion(void (*convert)(const T[3], T[3]), const Conversion& c)
{
    SCOPED_TRACE(testing::Message() << c.from.a << " " << c.from.b << " " << c.from.c);
    const T from[3] = {T(c.from.a), T(c.from.b), T(c.from.c)};
    // No table expects -1, so a conversion that returns without writing its output fails here.
    T to[3] = {-1, -1, -1};
    convert(from, to);
    ExpectNear(to, c.to);
}

template <typename T>
class ColorSpaceTest : public testing::Test
{
};
using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(ColorSpaceTest, SampleTypes);

TYPED_TEST(ColorSpaceTest, HsvToRgb)
{
    // hsv, rgb
    const Conversion cases[] = {
        {{0, 1, 1}, {1, 0, 0}},          {{1, 1, 1}, {1, 0, 0}},       {{0.5, 1, 1}, {0, 1, 1}},
        {{1.0 / 6, 1, 1}, {1, 1, 0}},    {{2.0 / 3, 1, 1}, {0, 0, 1}}, {{5.0 / 6, 0.5, 0.8}, {0.8, 0.4, 0.8}},
        {{0.25, 0.5, 1}, {0.75, 1, 0.5}}, {{0.3, 0, 0.6}, {0.6, 0.6, 0.6}}, {{0.9, 1, 0}, {0, 0, 0}},
        {{0.097, 0.25, 1}, {1, 0.8955, 0.75}},
    };
    for (const Conversion& c : cases)
        ExpectConversion<TypeParam>(&HsvToRgb<TypeParam>, c);
}

TYPED_TEST(ColorSpaceTest, HueOutsideTheCircleLeavesTheOutputAlone)
{
    using T = TypeParam;
    // Hue 1 is still valid and means red, as hue 0 does; values beyond it are not wrapped round.
    // NaN compares false with everything, so a range check that merely looks for hue < 0 or hue >
    // 1 would let it through.
    for (T hue : {T(-0.1), T(1.5), T(6), std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity()}) {
        const T hsv[3] = {hue, 1, 1};
        T rgb[3] = {T(0.1), T(0.2), T(0.3)};
        HsvToRgb<T>(hsv, rgb);
        EXPECT_EQ(rgb[0], T(0.1));
        EXPECT_EQ(rgb[1], T(0.2));
        EXPECT_EQ(rgb[2], T(0.3));
    }
}

TYPED_TEST(ColorSpaceTest, RgbToHsvAndBack)
{
    // rgb, hsv
    const Conversion cases[] = {
        {{0, 0, 1}, {2.0 / 3, 1, 1}},   {{0.5, 0.5, 0.5}, {0, 0, 0.5}}, {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 1}},         {{1, 0, 0.5}, {11.0 / 12, 1, 1}}, {{0.2, 0.4, 0.1}, {5.0 / 18, 0.75, 0.4}},
        {{0.75, 1, 0.5}, {0.25, 0.5, 1}}, {{1e-8, 0, 0}, {0, 0, 1e-8}},
    };
    // For {1, 0, 0.5} the hue is (0 - 0.5) / 6 = -1/12, moved up by one to 11/12. The 1e-8 red
    // counts as black with saturation 0; converted back it gives three equal values, which pass
    // because they differ from the original by less than 1e-6.
    for (const Conversion& c : cases) {
        ExpectConversion<TypeParam>(&RgbToHsv<TypeParam>, c);
        ExpectConversion<TypeParam>(&HsvToRgb<TypeParam>, {c.to, c.from});
    }
}

TEST(CmykToRgbTest, InkOverBlack)
{
    struct Case
    {
        double cmyk[4];
        Triple rgb;
    };
    // Each channel is (1 - ink) * (1 - black): 0.25 ink under 0.5 black gives 0.75 * 0.5 = 0.375.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}},         {{1, 0, 0, 0}, {0, 1, 1}},         {{0, 0, 0, 0}, {1, 1, 1}},
        {{0.5, 0.25, 0, 0.5}, {0.25, 0.375, 0.5}}, {{2, -1, 0.5, 0}, {0, 1, 0.5}}, // inks beyond 0..1 clamp
    };
    for (const Case& c : cases) {
        double rgb[3];
        CmykToRgb(c.cmyk, rgb);
        ExpectNear(rgb, c.rgb);
    }
}

} // namespace

/*
 * Checks three colour conversions against tables of known values, with hue, like the other
 * channels, given as a fraction of 1. The HSV tests run once for float and once for double, while
 * the CMYK test uses double alone. Table rows are held in double, narrowed to the tested type,
 * converted and compared channel by channel, with the row's input traced in the HSV tests.
 */
#include <gtest/gtest.h>

#include <limits>

#include "imaging/CmykToRgb.h"
#include "imaging/HsvToRgb.h"
#include "imaging/RgbToHsv.h"

namespace {

struct Triple
{
    double a, b, c;
};

template <typename T>
class ColorSpaceTest : public testing::Test
{
};
using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(ColorSpaceTest, SampleTypes);

TYPED_TEST(ColorSpaceTest, HsvToRgb)
{
    using T = TypeParam;
    struct Case
    {
        Triple hsv;
        Triple rgb;
    };
    // Hue 0 and hue 1 are both red. In the last row 0.097 * 6 = 0.582 of the way from red to
    // yellow, so green is 1 - 0.25 * (1 - 0.582) = 0.8955.
    const Case cases[] = {
        {{0, 1, 1}, {1, 0, 0}},          {{1, 1, 1}, {1, 0, 0}},       {{0.5, 1, 1}, {0, 1, 1}},
        {{1.0 / 6, 1, 1}, {1, 1, 0}},    {{2.0 / 3, 1, 1}, {0, 0, 1}}, {{5.0 / 6, 0.5, 0.8}, {0.8, 0.4, 0.8}},
        {{0.25, 0.5, 1}, {0.75, 1, 0.5}}, {{0.3, 0, 0.6}, {0.6, 0.6, 0.6}}, {{0.9, 1, 0}, {0, 0, 0}},
        {{0.097, 0.25, 1}, {1, 0.8955, 0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hsv.a << " " << c.hsv.b << " " << c.hsv.c);
        const T hsv[3] = {T(c.hsv.a), T(c.hsv.b), T(c.hsv.c)};
        // No row expects -1, so a conversion that writes nothing fails.
        T rgb[3] = {-1, -1, -1};
        HsvToRgb<T>(hsv, rgb);
        EXPECT_NEAR(rgb[0], c.rgb.a, 1e-6);
        EXPECT_NEAR(rgb[1], c.rgb.b, 1e-6);
        EXPECT_NEAR(rgb[2], c.rgb.c, 1e-6);
    }
}

TYPED_TEST(ColorSpaceTest, HueOutsideTheCircleLeavesTheOutputAlone)
{
    using T = TypeParam;
    // NaN compares false with everything, so a check that only rejects hue < 0 or hue > 1 would
    // let it through.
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
    using T = TypeParam;
    struct Case
    {
        Triple rgb;
        Triple hsv;
    };
    // Greys have no hue and expect 0. For {1, 0, 0.5} the hue is (0 - 0.5) / 6 = -1/12, which
    // wraps to 11/12. The 1e-8 row expects saturation 0, not the ratio 1: so near to black counts
    // as grey.
    const Case cases[] = {
        {{0, 0, 1}, {2.0 / 3, 1, 1}},   {{0.5, 0.5, 0.5}, {0, 0, 0.5}}, {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 1}},         {{1, 0, 0.5}, {11.0 / 12, 1, 1}}, {{0.2, 0.4, 0.1}, {5.0 / 18, 0.75, 0.4}},
        {{0.75, 1, 0.5}, {0.25, 0.5, 1}}, {{1e-8, 0, 0}, {0, 0, 1e-8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.a << " " << c.rgb.b << " " << c.rgb.c);
        const T rgb[3] = {T(c.rgb.a), T(c.rgb.b), T(c.rgb.c)};
        T hsv[3];
        RgbToHsv<T>(rgb, hsv);
        EXPECT_NEAR(hsv[0], c.hsv.a, 1e-6);
        EXPECT_NEAR(hsv[1], c.hsv.b, 1e-6);
        EXPECT_NEAR(hsv[2], c.hsv.c, 1e-6);
        T back[3];
        HsvToRgb<T>(hsv, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], rgb[i], 1e-6) << i;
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
        EXPECT_DOUBLE_EQ(rgb[0], c.rgb.a);
        EXPECT_DOUBLE_EQ(rgb[1], c.rgb.b);
        EXPECT_DOUBLE_EQ(rgb[2], c.rgb.c);
    }
}

} // namespace

/*
 * Checks sample lightening and darkening, byte conversion and point rotation against hand-worked
 * tables. Integer samples go through one templated checker that demands exact results, while float
 * samples have their own loop that tolerates rounding in the last bits. The tests share no state,
 * so a row can change without touching the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyDustAndScratchesInternal.h"

namespace {

TEST(DustSampleRule, ClampUnitToByteTruncates)
{
    // The rows tell truncation from rounding: 0.999 * 255 = 254.745 must give 254, and only 1 or
    // more reaches 255.
    const struct
    {
        float x;
        int byte;
    } cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 127}, {0.999f, 254}, {1.0f, 255}, {7.0f, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampUnitToByte(c.x), c.byte) << c.x;
}

struct RuleCase
{
    double sample;
    float light;
    float dark;
    double lightened;
    double darkened;
};

// T fixes the full level, 255 for unsigned char and 32768 for unsigned short. A double holds every
// value of both types exactly, so plain equality is enough.
template <typename T>
void ExpectRules(const RuleCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const RuleCase& c = cases[i];
        const T sample = static_cast<T>(c.sample);
        EXPECT_EQ(double(DustSampleRule<T>::Lighten(sample, c.light)), c.lightened) << "case " << i;
        EXPECT_EQ(double(DustSampleRule<T>::Darken(sample, c.dark)), c.darkened) << "case " << i;
    }
}

TEST(DustSampleRule, LightensAndDarkensEachSampleType)
{
    const RuleCase bytes[] = {
        {0, 1.0f, 1.0f, 255, 0},        // full light gives 255 whatever the sample
        {200, 1.0f, 1.0f, 255, 0},      // full dark gives 0
        {100, 0.0f, 0.0f, 100, 100},
        {100, 0.5f, 0.5f, 177, 0},      // 127 + 100 - 50; 100 - 127 held at 0
        {200, 0.25f, 0.25f, 213, 137},  // trunc(63 + 200 - 50) = 213; 200 - 63
        {255, 0.3f, 2.0f, 254, 0},      // 76 + 255 - 76.5 = 254.5, truncated
    };
    ExpectRules<unsigned char>(bytes, std::size(bytes));

    // Full level is 32768, not 65535: 10000 at light 0.5 gives 16384 + 10000 - 5000 = 21384.
    const RuleCase shorts[] = {
        {0, 1.0f, 1.0f, 32768, 0},
        {32768, 0.0f, 0.0f, 32768, 32768},
        {10000, 0.5f, 0.25f, 16384 + 5000, 10000 - 8192},
        {1000, 0.0f, 0.5f, 1000, 0},
    };
    ExpectRules<unsigned short>(shorts, std::size(shorts));

    const RuleCase floats[] = {
        {0.5, 0.5f, 0.25f, 0.75, 0.25},
        {1.2, 0.0f, 0.0f, 1.2, 1.0},     // darkening clamps a float sample into 0..1
        {0.1, 1.0f, 0.5f, 1.0, 0.0},
    };
    for (const RuleCase& c : floats) {
        EXPECT_FLOAT_EQ(DustSampleRule<float>::Lighten(float(c.sample), c.light), float(c.lightened));
        EXPECT_FLOAT_EQ(DustSampleRule<float>::Darken(float(c.sample), c.dark), float(c.darkened));
    }
}

TEST(DustSampleRule, RotatesPointsClockwiseInImageCoordinates)
{
    // The rows follow rx = x cos a + y sin a and ry = y cos a - x sin a, with the angle in
    // radians.
    const struct
    {
        float x, y, angle, rx, ry;
    } cases[] = {
        {1, 0, 0, 1, 0},
        {1, 0, 1.5707964f, 0, -1},
        {0, 1, 1.5707964f, 1, 0},
        {3, 4, 3.1415927f, -3, -4},
    };
    for (const auto& c : cases) {
        float point[2] = {c.x, c.y};
        RotatePoint(point, c.angle);
        // The float nearest to pi has a sine that is not quite 0, so an absolute tolerance is
        // needed where 0 is expected.
        EXPECT_NEAR(point[0], c.rx, 1e-6f);
        EXPECT_NEAR(point[1], c.ry, 1e-6f);
    }
}

} // namespace

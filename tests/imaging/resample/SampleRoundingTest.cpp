/*
 * Pins the small arithmetic helpers of resampling with tables of inputs and exact results. The
 * cases sit where plausible implementations part ways: negative halves, values beyond the integer
 * range, NaN, and indices just past an edge.
 */
#include "imaging/resample/ClampToPixelRange.h"
#include "imaging/resample/ClampToRange.h"
#include "imaging/resample/ReflectIndex.h"
#include "imaging/resample/RoundHalfUp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(RoundHalfUpTest, RoundsHalvesUpwardAndSaturates)
{
    struct Case
    {
        float v;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Adding 0.5 and taking the floor explains the negative rows: -1.5 becomes -1, and -0.6
    // becomes -0.1 and then -1, where truncation would give 0. Converting 3.0e9 or NaN straight to
    // int is undefined in C++, so their results need explicit handling.
    const Case cases[] = {
        {2.5f, 3},         {-0.5f, 0},        {-0.6f, -1},     {-1.5f, -1},    {-2.0f, -2},
        {254.5f, 255},     {32767.5f, 32768}, {3.0e9f, INT_MAX}, {-3.0e9f, INT_MIN}, {nan, INT_MIN},
        {0.49999997f, 1}, // the sum is formed in single precision and reaches 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.v;
}

TEST(ClampToPixelRangeTest, LimitsToEachSampleTypesRange)
{
    struct Case
    {
        int v;
        int eightBit;
        int sixteenBit;
    };
    // Sixteen-bit samples end at 32768, not 65535, which is why 40000 is cut.
    const Case cases[] = {
        {-1, 0, 0},       {0, 0, 0},          {128, 128, 128},    {255, 255, 255},
        {256, 255, 256},  {32768, 255, 32768}, {40000, 255, 32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampToPixelRange<unsigned char>(c.v), c.eightBit) << c.v;
        EXPECT_EQ(ClampToPixelRange<unsigned short>(c.v), c.sixteenBit) << c.v;
    }
}

TEST(ClampToRangeTest, LimitsFloatsWithoutRoundingAndNeverPassesNotANumber)
{
    EXPECT_EQ(ClampToRange<float>(-0.25f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(ClampToRange<float>(0.3333f, 0.0f, 1.0f), 0.3333f);
    EXPECT_EQ(ClampToRange<float>(1.5f, 0.0f, 1.0f), 1.0f);
    // Comparisons with NaN are false, so the way the limits are compared decides the result;
    // reordering them could let NaN through.
    EXPECT_EQ(ClampToRange<float>(std::nanf(""), 0.0f, 1.0f), 1.0f);
}

TEST(ReflectIndexTest, MirrorsOnceWithoutRepeatingTheEdge)
{
    struct Case
    {
        int i, low, high, expected;
    };
    // Both limits are inclusive. Below low the result is 2 * low - i, so 3 with low 5 gives 7;
    // above high it is 2 * high - i, so 10 with high 9 gives 8.
    const Case cases[] = {
        {-1, 0, 9, 1}, {-2, 0, 9, 2}, {10, 0, 9, 8}, {11, 0, 9, 7}, {5, 0, 9, 5}, {0, 0, 9, 0}, {9, 0, 9, 9},
        {3, 5, 9, 7},  // low other than zero
        {-1, 0, 0, 1}, // a one-pixel source: a single mirror leaves the range, callers clamp
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReflectIndex(c.i, c.low, c.high), c.expected) << c.i << " in " << c.low << ".." << c.high;
}

} // namespace

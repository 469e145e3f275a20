/*
 * Checks the filter width as a number between 1 and 2 that follows 0.9 times the larger of the two
 * axes' reductions, each measured as (source size - 1) / (destination size - 1).
 */
#include "imaging/resample/ResizeFilterWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(ResizeFilterWidthTest, WidensWithTheLargerReduction)
{
    struct Case
    {
        IntRect source;
        IntRect destination;
        float expected;
    };
    // The lower limit holds until the reduction passes about 1.111, where 0.9 times it reaches 1.
    // For 1000 to 450 the ratio is 999 / 449, about 2.225; times 0.9 that is just over 2, so the
    // upper limit applies.
    const Case cases[] = {
        {{0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 1.0f},                       // equal sizes
        {{0, 0, 1000, 1000}, {0, 0, 500, 500}, 0.9f * (999.0f / 499.0f)},     // halving: about 1.8018
        {{0, 0, 1000, 10}, {0, 0, 900, 10}, 0.9f * (999.0f / 899.0f)},        // 1000 to 900: about 1.0001
        {{0, 0, 1000, 10}, {0, 0, 450, 10}, 2.0f},                            // from about 2.222 on: 2
        {{0, 0, 1000, 1000}, {0, 0, 500, 1000}, 0.9f * (999.0f / 499.0f)},    // one axis sets both
        {{0, 0, 10, 10}, {0, 0, 10, 1}, 2.0f},                                // one pixel counts as two: 9 / 1
        {{0, 0, 3, 10}, {0, 0, 1, 10}, 1.8f},                                 // 2 / 1
        {{0, 0, 100, 100}, {0, 0, 400, 400}, 1.0f},                           // magnification
        {{5, 7, 1005, 1007}, {-3, 2, 497, 502}, 0.9f * (999.0f / 499.0f)},    // only sizes count
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ResizeFilterWidth(c.source, c.destination), c.expected)
            << c.source.Width() << "x" << c.source.Height() << " to " << c.destination.Width() << "x"
            << c.destination.Height();
}

} // namespace

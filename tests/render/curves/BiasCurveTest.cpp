/*
 * Checks a tone curve bent through a chosen midpoint: its constants, its fixed ends and its switch
 * to plain pass-through.
 */
#include "render/curves/BiasCurve.h"

#include <gtest/gtest.h>

namespace {

TEST(BiasCurveTest, PassesThroughItsMidpointAndEnds)
{
    const BiasCurve curve = BiasCurve::ThroughMidpoint(0.6f);
    ASSERT_FALSE(curve.identity);
    EXPECT_NEAR(curve.k, 3.0f, 1e-5);
    EXPECT_NEAR(curve.a, 6.0f, 1e-5);
    const float samples[][2] = {{0, 0}, {0.5f, 0.6f}, {1, 1}, {0.81608f, 0.8694f}, {-1, 0}, {2, 1}};
    for (const auto& sample : samples)
        EXPECT_NEAR(curve.Apply(sample[0]), sample[1], 1e-4) << sample[0];
}

TEST(BiasCurveTest, NearTheDiagonalItIsPlainAndKeepsItsConstants)
{
    for (float g : {0.5f, 0.500009f, 0.499991f}) {
        BiasCurve curve = BiasCurve::ThroughMidpoint(0.7f);
        const float k = curve.k;
        curve.PassThrough(0.5f, g);
        EXPECT_TRUE(curve.identity) << g;
        EXPECT_EQ(curve.k, k);
        // A plain curve returns its input unclamped, so -3 stays -3, whereas the bent curve holds
        // -1 to 0 and 2 to 1.
        EXPECT_EQ(curve.Apply(-3.0f), -3.0f);
        EXPECT_EQ(curve.Apply(0.3f), 0.3f);
    }
    // Here 0.00002 off the diagonal counts as bent; 0.000009 did not.
    EXPECT_FALSE(BiasCurve::ThroughMidpoint(0.50002f).identity);
}

} // namespace

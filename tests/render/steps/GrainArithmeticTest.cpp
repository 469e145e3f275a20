/*
 * Checks the formulas behind the grain one by one against values worked out by hand. Tone weights,
 * amounts and roughness are plain functions of their arguments, while the roughness curve is an
 * object built from one roughness and then called for each value.
 */
#include <gtest/gtest.h>

#include "render/steps/ApplyGrain.h"
#include "render/steps/GrainTones.h"

namespace {

TEST(GrainArithmetic, ToneWeightPeaksInItsRange)
{
    struct ToneCase
    {
        float v;
        float weight; // with shadows 1, midtones 10, highlights 100
    };
    // The three amounts lie a factor of ten apart, so the result shows which of them contributed.
    // At 0.25 shadows and midtones share equally: 0.5 + 5 = 5.5.
    const ToneCase cases[] = {
        {0.0f, 1.0f},      // full shadow amount, no midtones
        {0.5f, 10.0f},     // full midtone amount only
        {1.0f, 100.0f},    // full highlight amount only
        {0.25f, 0.5f * 1.0f + 0.5f * 10.0f},
        {0.75f, 0.5f * 10.0f + 0.5f * 100.0f},
        {-0.25f, 0.5f},    // shadows fade out below black
        {1.6f, 0.0f},
    };
    for (const ToneCase& c : cases)
        EXPECT_NEAR(GrainToneWeight(1.0f, 10.0f, 100.0f, c.v), c.weight, 1e-5f) << "v " << c.v;
}

TEST(GrainArithmetic, AmountsRoughnessAndScale)
{
    struct AmountCase
    {
        double tone, push, strength;
        float amount;
    };
    // The tone is a percentage: 25 at push 3 gives (0.25 + 0.2) * 0.5 = 0.225. A negative tone
    // ends at 0.
    const AmountCase amounts[] = {
        {25.0, 0.0, 50.0, 0.125f},
        {25.0, 3.0, 50.0, 0.225f},   // push raises the tone amount by 0.2
        {90.0, 3.0, 100.0, 1.0f},    // and the raised amount is held at 1
        {35.0, 0.0, 0.0, 0.0f},      // no strength, no grain
        {-50.0, 0.0, 100.0, 0.0f},
    };
    for (const AmountCase& c : amounts)
        EXPECT_NEAR(GrainToneAmount(c.tone, c.push, c.strength), c.amount, 1e-6f)
            << c.tone << " % at push " << c.push << " and strength " << c.strength;

    EXPECT_FLOAT_EQ(GrainRoughness(50, 0), 0.5f);
    // Push adds to the roughness: 0.5 + 0.15 = 0.65. The next case is held at 1.
    EXPECT_FLOAT_EQ(GrainRoughness(50, 1.5), 0.65f);
    EXPECT_FLOAT_EQ(GrainRoughness(90, 3), 1.0f);
    EXPECT_FLOAT_EQ(GrainBrightnessScale(0.5f), 0.3f);
    EXPECT_NEAR(GrainBrightnessScale(1.0f), 0.3f / 1.3f, 1e-6f);
}

TEST(GrainArithmetic, RoughnessCurveIsOddThroughItsThreePoints)
{
    for (float roughness : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        const GrainRoughnessCurve curve(roughness);
        // The curve's height at 0.5, from 0.2 for roughness 0 to 0.8 for roughness 1.
        const float b = roughness * 0.6f + 0.2f;
        EXPECT_NEAR(curve(0.0f), 0.0f, 1e-6f) << roughness;
        EXPECT_NEAR(curve(0.5f), b, 1e-5f) << roughness;
        EXPECT_NEAR(curve(1.0f), 1.0f, 1e-5f) << roughness;
        for (float t : {0.1f, 0.3f, 0.7f})
            EXPECT_FLOAT_EQ(curve(-t), -curve(t)) << roughness << " at " << t;
    }
    const GrainRoughnessCurve smooth(0.5f);
    EXPECT_EQ(smooth(0.37f), 0.37f) << "roughness 0.5 is the identity";
}

} // namespace

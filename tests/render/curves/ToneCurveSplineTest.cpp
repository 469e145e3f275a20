/*
 * Checks the path from a channel's points to an output value: FitSpline turns the points into
 * cubic segments, EvaluateCurve reads them, and Evaluate then applies the adjustments. Fitting is
 * lazy and shared: a changed point invalidates the splines and the next evaluation refits every
 * channel. The linear solver behind the fit is tested on its own, including its refusal of
 * singular systems, for which the fit falls back to the identity.
 */
#include "render/curves/ToneCurveSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "render/curves/DynamicEquationSystem.h"
#include "render/curves/SolveLinearSystem.h"
#include "render/curves/ToneCurveData.h"
#include "support/ToneCurvePoints.h"

namespace {

using PointList = ToneCurvePointList;

// The ends are copies of the points' inputs and compare exactly; the coefficients come out of a
// solver and need a tolerance.
void ExpectSegment(const ToneCurveSegment& actual, const ToneCurveSegment& expected)
{
    EXPECT_EQ(actual.x0, expected.x0);
    EXPECT_EQ(actual.x1, expected.x1);
    EXPECT_NEAR(actual.c0, expected.c0, 1e-5);
    EXPECT_NEAR(actual.c1, expected.c1, 1e-5);
    EXPECT_NEAR(actual.c2, expected.c2, 1e-5);
    EXPECT_NEAR(actual.c3, expected.c3, 1e-5);
}

TEST(ToneCurveSplineTest, FitsNaturalCubicSegments)
{
    struct Case
    {
        const char* name;
        ToneCurveSet::CurvePoints points;
        std::vector<ToneCurveSegment> segments;
    };
    // A segment is x0, x1 and the coefficients of c0 + c1*x + c2*x^2 + c3*x^3, with x measured
    // from 0 and not from x0. For the second raised midpoint segment at 0.5 that is -0.3 + 1.85 -
    // 0.9 + 0.15 = 0.8, the middle point. The second derivative is 0 at both outer ends: -7.2 +
    // 7.2 at x = 1.
    const Case cases[] = {
        {"identity", {{0, 0}, {1, 1}}, {{0, 1, 0, 1, 0, 0}}},
        {"straight line", {{0.2f, 0.1f}, {1, 1}}, {{0.2f, 1, -0.125f, 1.125f, 0, 0}}},
        {"raised midpoint", {{0, 0}, {0.5f, 0.8f}, {1, 1}}, {{0, 0.5f, 0, 1.9f, 0, -1.2f}, {0.5f, 1, -0.3f, 3.7f, -3.6f, 1.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ToneCurveSegment> segments;
        ToneCurveSet::FitSpline(c.points, segments);
        ASSERT_EQ(segments.size(), c.segments.size());
        for (size_t i = 0; i < segments.size(); ++i)
            ExpectSegment(segments[i], c.segments[i]);
    }
}

TEST(ToneCurveSplineTest, EvaluatesTheCurve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        PointList points;
        std::vector<std::pair<float, float>> samples; // input, expected
    };
    // Inputs beyond the points take the nearest end's output, and between the points the result is
    // clamped to 0..1. The raised midpoint at 0.25 gives 1.9 * 0.25 - 1.2 * 0.015625 = 0.45625.
    const Case cases[] = {
        {"identity", {{0, 0}, {1, 1}}, {{0, 0}, {0.3f, 0.3f}, {1, 1}, {-0.5f, 0}, {1.5f, 1}, {nan, 0}}},
        {"flat below the first point", {{0.2f, 0.1f}, {1, 1}}, {{0.1f, 0.1f}, {0.5f, 0.4375f}}},
        {"raised midpoint", {{0, 0}, {0.5f, 0.8f}, {1, 1}}, {{0.25f, 0.45625f}, {0.75f, 0.95625f}, {0.5f, 0.8f}}},
        {"plateau", {{0, 0}, {0.25f, 0.5f}, {0.75f, 0.5f}, {1, 1}}, {{0.5f, 0.5f}, {0.1f, 0.242f}}},
        {"undershoot clamped", {{0, 0}, {0.1f, 0.9f}, {0.2f, 0.1f}, {1, 1}}, {{0.5f, 0}}},
        {"single point", {{0.3f, 0.7f}}, {{0, 0.7f}, {0.3f, 0.7f}, {0.9f, 0.7f}}},
        // Ends outside 0..1 are returned as they are beyond the points' range.
        {"ends outside the range", {{0, -0.5f}, {1, 1.5f}}, {{-1, -0.5f}, {2, 1.5f}, {0.1f, 0}, {0.9f, 1}}},
        // A channel emptied by its record acts as the identity instead of reading nowhere.
        {"no points", {}, {{0.25f, 0.25f}, {-1, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToneCurveSet set;
        SetPoints(set, 2, c.points);
        for (const auto& [input, expected] : c.samples) {
            SCOPED_TRACE(input);
            EXPECT_NEAR(set.EvaluateCurve(2, input), expected, 2e-6);
            // Repeating an evaluation must not change its result. For the NaN input this equality
            // holds because the curve returns a number; a NaN would not equal itself.
            EXPECT_EQ(set.EvaluateCurve(0, input), set.EvaluateCurve(0, input));
        }
    }
}

TEST(ToneCurveSplineTest, AdjustmentsActInOrderOnTheCurve)
{
    struct Case
    {
        ToneAdjustment adjustment;
        float value;
        float input;
        float expected;
    };
    // Contrast 1 gives 2 * 0.25^2 = 0.125 below the middle and mirrors it above, so 0.75 becomes
    // 0.875. Contrast -1 takes the root instead, sqrt(0.25 / 2) = 0.35355. Strength 0.5 lies
    // halfway between input and full effect: (0.25 + 0.125) / 2 = 0.1875. Shadows leave the listed
    // inputs from 0.5 upwards alone, highlights those up to 0.5.
    const Case cases[] = {
        {ToneAdjustment::Contrast, 1, 0.25f, 0.125f},         {ToneAdjustment::Contrast, 1, 0.75f, 0.875f},
        {ToneAdjustment::Contrast, -1, 0.25f, 0.35355f},      {ToneAdjustment::Contrast, -1, 0.75f, 0.64645f},
        {ToneAdjustment::Contrast, 0.5f, 0.25f, 0.1875f},     {ToneAdjustment::Shadows, 0.5f, 0.25f, 0.28433f},
        {ToneAdjustment::Shadows, 0.5f, 0.1f, 0.14714f},      {ToneAdjustment::Shadows, -0.5f, 0.25f, 0.18119f},
        {ToneAdjustment::Shadows, 0.5f, 0.5f, 0.5f},          {ToneAdjustment::Shadows, 0.5f, 0.8f, 0.8f},
        {ToneAdjustment::Highlights, 0.5f, 0.75f, 0.81881f},  {ToneAdjustment::Highlights, 0.5f, 0.9f, 0.95932f},
        {ToneAdjustment::Highlights, -0.5f, 0.75f, 0.71567f}, {ToneAdjustment::Highlights, 0.5f, 0.5f, 0.5f},
        {ToneAdjustment::Highlights, 0.5f, 0.2f, 0.2f},       {ToneAdjustment::Midtones, 0.5f, 0.35f, 0.65f},
        {ToneAdjustment::Midtones, 0.5f, 0.5f, 0.77523f},     {ToneAdjustment::Midtones, 0.5f, 0.25f, 0.53481f},
        {ToneAdjustment::Midtones, -0.5f, 0.5f, 0.22477f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.adjustment) << " " << c.value << " at " << c.input);
        ToneCurveSet set;
        set.SetAdjustment(1, c.adjustment, c.value);
        EXPECT_NEAR(set.Evaluate(1, c.input), c.expected, 1e-5);
        EXPECT_EQ(set.Evaluate(2, c.input), c.input) << "other channels are untouched";
    }
}

TEST(ToneCurveSplineTest, ShadowsActOnTheContrastResultAndHighlightsOnTheMidtonesResult)
{
    // 0.25 and 0.125 are exact in binary, so the first comparison can be exact; 0.35 and 0.65 are
    // not, so the second needs a tolerance.
    ToneCurveSet combined;
    combined.SetAdjustment(0, ToneAdjustment::Contrast, 1);
    combined.SetAdjustment(0, ToneAdjustment::Shadows, 0.5f);
    ToneCurveSet shadowsOnly;
    shadowsOnly.SetAdjustment(0, ToneAdjustment::Shadows, 0.5f);
    // Contrast 1 takes 0.25 to 0.125; shadows then lift 0.125, not 0.25.
    EXPECT_EQ(combined.Evaluate(0, 0.25f), shadowsOnly.Evaluate(0, 0.125f));

    ToneCurveSet lifted;
    lifted.SetAdjustment(0, ToneAdjustment::Midtones, 0.5f);
    lifted.SetAdjustment(0, ToneAdjustment::Highlights, 0.5f);
    ToneCurveSet highlightsOnly;
    highlightsOnly.SetAdjustment(0, ToneAdjustment::Highlights, 0.5f);
    // Midtones take 0.35 to 0.65, which the highlights then raise further.
    EXPECT_NEAR(lifted.Evaluate(0, 0.35f), highlightsOnly.Evaluate(0, 0.65f), 1e-6);
}

TEST(ToneCurveSplineTest, RefitsEveryChannelOnceAfterAChange)
{
    ToneCurveSet set;
    set.EvaluateCurve(0, 0.5f);
    EXPECT_TRUE(set.SplinesValid());
    // Keeps the address of channel 1's segments, which the evaluation of channel 0 has already
    // fitted, to compare it after the next evaluation.
    const ToneCurveSegment* fitted = set.Segments(1).data();
    set.EvaluateCurve(1, 0.5f);
    EXPECT_EQ(set.Segments(1).data(), fitted) << "no refit without a change";

    set.SetPoint(3, 0.5f, 0.8f);
    EXPECT_FALSE(set.SplinesValid());
    // Changing a point only marks the splines as stale; the old single segment stays in place
    // until something is evaluated.
    EXPECT_EQ(set.Segments(3).size(), 1u);
    EXPECT_NEAR(set.EvaluateCurve(0, 0.5f), 0.5f, 1e-6);
    EXPECT_EQ(set.Segments(3).size(), 2u) << "evaluating channel 0 refits channel 3 too";
    EXPECT_NEAR(set.EvaluateCurve(3, 0.25f), 0.45625f, 2e-6);

    // Adjustments act after the spline and need no refit.
    set.SetAdjustment(3, ToneAdjustment::Contrast, 0.5f);
    EXPECT_TRUE(set.SplinesValid());
}

TEST(ToneCurveSplineTest, SolvesAndRefusesSingularSystems)
{
    // 2a + b = 5, a + 3b = 10: a = 1, b = 3; the zero first coefficient forces a row swap.
    DynamicEquationSystem system(2);
    // Row 0 reads 0a + 1b = 3 and row 1 reads 2a + 1b = 5, so b = 3 and a = (5 - 3) / 2 = 1.
    system.Row(0).coefficients = {0.0f, 1.0f};
    system.Row(0).rhs = 3.0f;
    system.Row(1).coefficients = {2.0f, 1.0f};
    system.Row(1).rhs = 5.0f;
    ASSERT_TRUE(SolveLinearSystem(system));
    // The solution replaces the right-hand sides in the order of the unknowns: row 0 ends up with
    // a, although it started as the equation for b.
    EXPECT_FLOAT_EQ(system.Row(0).rhs, 1.0f);
    EXPECT_FLOAT_EQ(system.Row(1).rhs, 3.0f);

    DynamicEquationSystem singular(2);
    singular.Row(0).coefficients = {1.0f, 2.0f};
    // Twice row 0, so eliminating the first unknown also removes the second and leaves no pivot.
    singular.Row(1).coefficients = {2.0f, 4.0f};
    EXPECT_FALSE(SolveLinearSystem(singular));
}

// Inputs a hair apart make the spline system singular; the curve must still be defined.
TEST(ToneCurveSplineTest, UnsolvableFitGivesTheIdentityNeverNaN)
{
    // Outputs that swing between 0 and 1 within 2e-30 of input, followed by an ordinary point.
    const ToneCurveSet::CurvePoints points = {{0, 0}, {1e-30f, 1}, {2e-30f, 0}, {1, 1}};
    std::vector<ToneCurveSegment> segments;
    ToneCurveSet::FitSpline(points, segments);
    // The fallback keeps one segment for each pair of neighbouring points with its input range,
    // and replaces the coefficients of all of them by y = x.
    ASSERT_EQ(segments.size(), 3u);
    for (const ToneCurveSegment& segment : segments)
        ExpectSegment(segment, {segment.x0, segment.x1, 0, 1, 0, 0});

    ToneCurveSet set;
    SetPoints(set, 0, {points.begin(), points.end()});
    for (float x : {0.0f, 1e-30f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const float y = set.Evaluate(0, x);
        EXPECT_FALSE(std::isnan(y));
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 1.0f);
    }
    EXPECT_NEAR(set.Evaluate(0, 0.5f), 0.5f, 1e-6);
}

TEST(ToneCurveSplineTest, CurvesReadFromTextEvaluateLikeTheirPoints)
{
    ToneCurveData data;
    // The text holds the point count, four adjustment values and then the x, y pairs: here (0, 0),
    // (0.5, 0.8) and (1, 1), the raised midpoint curve whose value at 0.75 is 0.95625.
    data.ChannelFromString(0, "RGBCurve: 3 0 0 0 0 0 0 0.5 0.8 1 1");
    data.ChannelFromString(1, "RedCurve: 0 0 0 0 0");        // rejected: stays identity
    data.ChannelFromString(2, "GreenCurve: 5 0 0 0 0 0.5 0.2"); // short: one pair, the rest as held
    ToneCurveSet set;
    set.SetData(data, -1);
    EXPECT_NEAR(set.Evaluate(0, 0.75f), 0.95625f, 2e-6);
    EXPECT_EQ(set.Evaluate(1, 0.3f), 0.3f);
    // For the short text the test asks for a defined output within 0..1, not for particular
    // values.
    for (float x : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        const float y = set.Evaluate(2, x);
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 1.0f);
    }
}

} // namespace

/*
 * Checks the state a ToneCurveSet keeps for each channel: its points, adjustments, derived bias
 * curves and selected input. Values go in through SetPoint, SetAdjustment or a ToneCurveData
 * record and come back through the accessors or GetData, which brings the points into a form a
 * record can hold. Most tests work on one channel and several also look at another, so that a
 * change leaking between channels shows up.
 */
#include "render/curves/ToneCurveSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "render/curves/ToneCurveData.h"
#include "support/ToneCurvePoints.h"

namespace {

using PointList = ToneCurvePointList;

// Reads as many pairs as the record's own count gives, so a wrong count shows up as a list of the
// wrong length.
PointList ExportedPoints(const ToneCurveData& data, int channel)
{
    PointList points;
    for (int i = 0; i < data.count[channel]; ++i)
        points.emplace_back(data.points[channel][i][0], data.points[channel][i][1]);
    return points;
}

TEST(ToneCurveSetTest, NewSetIsFourIdentityCurvesWithoutEffect)
{
    ToneCurveSet set;
    for (int c = 0; c < ToneCurveSet::ChannelCount; ++c) {
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(PointsOf(set, c), (PointList{{0, 0}, {1, 1}}));
        EXPECT_EQ(set.SelectedInput(c), -1.0f);
        EXPECT_TRUE(set.MidtonesBias(c).identity);
        EXPECT_FALSE(set.IsChannelModified(c));
    }
    EXPECT_FALSE(set.HasEffect());
    // Nothing is fitted on construction; the first evaluation does that.
    EXPECT_FALSE(set.SplinesValid());
}

TEST(ToneCurveSetTest, IdentitySetWritesTheIdentityTexts)
{
    ToneCurveSet set;
    for (int c = 0; c < ToneCurveSet::ChannelCount; ++c) {
        // Setting a point at an input that already has one replaces it, so the texts below still
        // count 2 points.
        set.SetPoint(c, 0.0f, 0.0f);
        set.SetPoint(c, 1.0f, 1.0f);
    }
    ToneCurveData data;
    set.GetData(data);
    EXPECT_EQ(data.ChannelToString(0), "RGBCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data.ChannelToString(1), "RedCurve: 2 0 0 0 0 0 0 1 1");
}

TEST(ToneCurveSetTest, ExportSortsClampsAndLimitsPoints)
{
    // Built from the highest input down to 0, so the export has to sort before it cuts. The
    // reversed list then yields 0/29 to 24/29 as the 25 lowest, from the same floats, which allows
    // an exact comparison.
    PointList thirty;
    for (int i = 29; i >= 0; --i)
        thirty.emplace_back(i / 29.0f, 0.5f);
    const PointList lowestTwentyFive(thirty.rbegin(), thirty.rbegin() + 25);
    struct Case
    {
        const char* name;
        PointList points;
        PointList exported;
    };
    // Coordinates are clamped one by one, so (1.2, -0.1) becomes (1, 0). Fewer than two points
    // cannot be exported as a curve and come out as the identity.
    const Case cases[] = {
        {"out of range", {{1.2f, -0.1f}, {0.2f, 0.3f}, {0.7f, 0.9f}}, {{0.2f, 0.3f}, {0.7f, 0.9f}, {1, 0}}},
        {"thirty points", thirty, lowestTwentyFive},
        {"one point", {{0.3f, 0.7f}}, {{0, 0}, {1, 1}}},
        {"no points", {}, {{0, 0}, {1, 1}}},
        {"duplicate inputs, last wins", {{0, 0}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1, 1}}, {{0, 0}, {0.5f, 0.8f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToneCurveSet set;
        SetPoints(set, 2, c.points);
        ToneCurveData data;
        set.GetData(data);
        EXPECT_EQ(ExportedPoints(data, 2), c.exported);
        EXPECT_EQ(ExportedPoints(data, 1), (PointList{{0, 0}, {1, 1}}));
    }
}

TEST(ToneCurveSetTest, ImportedRecordRoundTrips)
{
    ToneCurveData data;
    data.count[3] = 3;
    const float points[3][2] = {{1, 0.9f}, {0, 0.1f}, {0.4f, 0.6f}};
    // Copies three x, y pairs as six consecutive floats into the channel's first slots. They are
    // out of order on purpose, since the set has to return them sorted by input.
    std::copy(&points[0][0], &points[0][0] + 6, &data.points[3][0][0]);
    data.midtones[3] = 0.5f;
    data.contrast[3] = -0.25f;
    data.shadows[3] = 0.125f;
    data.highlights[3] = -1.0f;
    ToneCurveSet set;
    // Passing -1 in place of a channel imports all of them.
    set.SetData(data, -1);
    ToneCurveData exported;
    set.GetData(exported);
    EXPECT_EQ(ExportedPoints(exported, 3), (PointList{{0, 0.1f}, {0.4f, 0.6f}, {1, 0.9f}}));
    EXPECT_EQ(exported.midtones[3], 0.5f);
    EXPECT_EQ(exported.contrast[3], -0.25f);
    EXPECT_EQ(exported.shadows[3], 0.125f);
    EXPECT_EQ(exported.highlights[3], -1.0f);
    EXPECT_FALSE(set.MidtonesBias(3).identity);
}

TEST(ToneCurveSetTest, ImportNeverReadsBeyondTheRecord)
{
    ToneCurveData data;
    // Far more than the 25 pairs a channel's record holds, so the import has to limit the count
    // before reading.
    data.count[0] = 1000;
    ToneCurveSet set;
    set.SetData(data, 0);
    EXPECT_EQ(set.Points(0).size(), 2u); // (0, 0), (1, 1) and 23 zero pairs folding onto (0, 0)
}

// Points are compared with the identity's points, not by the shape they draw: (0.5, 0.5) on the
// diagonal changes no output yet marks the channel as modified. An empty channel counts as
// modified too, and a NaN strength counts as an adjustment.
TEST(ToneCurveSetTest, WhatCountsAsAnEffect)
{
    struct Case
    {
        const char* name;
        PointList points;
        ToneAdjustment adjustment;
        float value;
        bool modified;
        bool adjusted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"identity", {{0, 0}, {1, 1}}, ToneAdjustment::Contrast, 0, false, false},
        {"midtones 0.01", {{0, 0}, {1, 1}}, ToneAdjustment::Midtones, 0.01f, true, true},
        {"contrast 0.01", {{0, 0}, {1, 1}}, ToneAdjustment::Contrast, 0.01f, true, true},
        {"shadows -0.01", {{0, 0}, {1, 1}}, ToneAdjustment::Shadows, -0.01f, true, true},
        {"highlights NaN", {{0, 0}, {1, 1}}, ToneAdjustment::Highlights, nan, true, true},
        {"point on the diagonal", {{0, 0}, {0.5f, 0.5f}, {1, 1}}, ToneAdjustment::Contrast, 0, true, false},
        {"lifted black", {{0, 0.1f}, {1, 1}}, ToneAdjustment::Contrast, 0, true, false},
        {"short white", {{0, 0}, {0.9f, 1}}, ToneAdjustment::Contrast, 0, true, false},
        {"no points", {}, ToneAdjustment::Contrast, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToneCurveSet set;
        SetPoints(set, 3, c.points);
        set.SetAdjustment(3, c.adjustment, c.value);
        EXPECT_EQ(set.IsChannelModified(3), c.modified);
        EXPECT_EQ(set.HasAdjustments(3), c.adjusted);
        // The other channels are untouched, so the whole set has an effect exactly when this
        // channel is modified.
        EXPECT_EQ(set.HasEffect(), c.modified);
        EXPECT_FALSE(set.IsChannelModified(0));
    }
}

TEST(ToneCurveSetTest, AdjustmentsDeriveTheirBiasCurves)
{
    struct Case
    {
        ToneAdjustment adjustment;
        float value;
        float lo;
        float hi;
    };
    // The pairs lie symmetrically around 0.5. Midtones of 0.5 map 0.5 - 0.3 * 0.5 = 0.35 to 0.65,
    // and -0.5 swaps the two. Shadows use the smaller factor 0.14 when positive, giving 0.43 and
    // 0.57; highlights use it when negative.
    const Case cases[] = {
        {ToneAdjustment::Midtones, 0.5f, 0.35f, 0.65f},   {ToneAdjustment::Midtones, -0.5f, 0.65f, 0.35f},
        {ToneAdjustment::Shadows, 0.5f, 0.43f, 0.57f},    {ToneAdjustment::Shadows, -0.5f, 0.65f, 0.35f},
        {ToneAdjustment::Highlights, 0.5f, 0.35f, 0.65f}, {ToneAdjustment::Highlights, -0.5f, 0.57f, 0.43f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.adjustment) << " " << c.value);
        ToneCurveSet set;
        set.SetAdjustment(1, c.adjustment, c.value);
        // Refers to the curve inside the set, so the check after the strength returns to 0 sees
        // the update; a copy would still hold the old curve.
        const BiasCurve& bias = c.adjustment == ToneAdjustment::Midtones ? set.MidtonesBias(1)
                                : c.adjustment == ToneAdjustment::Shadows ? set.ShadowsBias(1)
                                                                          : set.HighlightsBias(1);
        ASSERT_FALSE(bias.identity);
        EXPECT_NEAR(bias.Apply(c.lo), c.hi, 1e-6);
        set.SetAdjustment(1, c.adjustment, 0.0f);
        EXPECT_TRUE(bias.identity);
    }
    ToneCurveSet set;
    set.SetAdjustment(0, ToneAdjustment::Midtones, 0.5f);
    // 0.4225 / 0.3 is about 1.4083, the constant behind the mapping of 0.35 to 0.65.
    EXPECT_NEAR(set.MidtonesBias(0).k, 0.65 * 0.65 / 0.3, 1e-6);
}

TEST(ToneCurveSetTest, RemovingAndSelectingPoints)
{
    ToneCurveSet set;
    // SelectPoint returns 0 when it accepts the input and -1 when no point lies there.
    EXPECT_EQ(set.SelectPoint(0, 1.0f), 0);
    // The return value is the output of the point at that input, even when keepTwo prevents its
    // removal.
    EXPECT_EQ(set.RemovePoint(0, 1.0f, true), 1.0f);
    EXPECT_EQ(set.Points(0).size(), 2u) << "keepTwo leaves two points";
    EXPECT_EQ(set.SelectedInput(0), 1.0f);

    EXPECT_EQ(set.SelectPoint(0, 0.3f), -1) << "no point at 0.3";
    EXPECT_EQ(set.SelectedInput(0), 1.0f);

    set.SetPoint(0, 0.5f, 0.8f);
    EXPECT_EQ(set.SelectPoint(0, 0.5f), 0);
    EXPECT_EQ(set.RemovePoint(0, 0.5f, true), 0.8f);
    EXPECT_EQ(set.SelectedInput(0), -1.0f) << "removing the selected point clears the selection";

    EXPECT_EQ(set.SelectPoint(0, 1.0f), 0);
    // Without keepTwo the channel may drop to a single point.
    EXPECT_EQ(set.RemovePoint(0, 0.0f, false), 0.0f);
    EXPECT_EQ(PointsOf(set, 0), (PointList{{1, 1}}));
    EXPECT_EQ(set.SelectedInput(0), 1.0f) << "another point's removal keeps the selection";

    // An input of -1 clears the selection and counts as success, although no point lies there.
    EXPECT_EQ(set.SelectPoint(0, -1.0f), 0);
    EXPECT_EQ(set.SelectedInput(0), -1.0f);
}

TEST(ToneCurveSetTest, ImportKeepsTheSelectionAndResetClearsIt)
{
    ToneCurveSet set;
    set.SetPoint(2, 0.5f, 0.5f);
    set.SelectPoint(2, 0.5f);
    // The default record has no point at 0.5, yet the selection stays, because it is held as an
    // input value and not tied to a point's existence.
    set.SetData(ToneCurveData(), -1);
    EXPECT_EQ(set.SelectedInput(2), 0.5f);
    set.SetAdjustment(2, ToneAdjustment::Shadows, 0.3f);
    set.SetPoint(2, 0.25f, 0.75f);
    set.Reset(2);
    EXPECT_EQ(set.SelectedInput(2), -1.0f);
    EXPECT_FALSE(set.IsChannelModified(2));
    EXPECT_TRUE(set.ShadowsBias(2).identity);
}

TEST(ToneCurveSetTest, NanInputIsNotAPoint)
{
    ToneCurveSet set;
    set.SetPoint(1, std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_EQ(PointsOf(set, 1), (PointList{{0, 0}, {1, 1}}));
}

} // namespace

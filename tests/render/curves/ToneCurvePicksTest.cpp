/*
 * Checks how picking a colour as black, gray or white reshapes the curves of a ToneCurveSet, on
 * all channels or on the master curve alone. The table-driven test gives every channel the same
 * start points, sets one adjustment, evaluates once so that splines are fitted, makes the pick and
 * compares the listed channels. Two more tests cover the selection and a pick without a colour
 * conversion. A converter has to be in place before a master pick, because the pick's gray value
 * comes from it.
 */
#include "render/curves/ToneCurveSet.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "imaging/color/BVColor.h"
#include "support/TestColorConverter.h"
#include "support/ToneCurvePoints.h"

namespace {

using PointList = ToneCurvePointList;

// Maps a byte level to the curves' 0..1 input, so 179 becomes about 0.702.
constexpr float Level(int byte)
{
    return byte / 255.0f;
}

void ExpectPoints(const ToneCurveSet& set, int channel, const PointList& expected)
{
    SCOPED_TRACE(testing::Message() << "channel " << channel);
    const PointList actual = PointsOf(set, channel);
    // A fatal check, since the loop below indexes both lists by the same position.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-6) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6) << i;
    }
}

enum class Pick { Black, Gray, White };

struct PickCase
{
    const char* name;
    Pick pick;
    bool masterOnly;
    BVColor color;
    PointList startPoints; // every channel's points before the pick
    // Channels left out of this list are not compared.
    std::vector<std::pair<int, PointList>> expected;
};

void RunPick(ToneCurveSet& set, const PickCase& c)
{
    switch (c.pick) {
    case Pick::Black:
        set.SetBlackPoint(c.color, c.masterOnly);
        break;
    // A gray pick takes no masterOnly flag; its cases expect channels 1 to 3 to change and channel
    // 0 to stay.
    case Pick::Gray:
        set.SetGrayPoint(c.color);
        break;
    case Pick::White:
        set.SetWhitePoint(c.color, c.masterOnly);
        break;
    }
}

TEST(ToneCurvePicksTest, PickedColourBecomesBlackGrayOrWhite)
{
    const ScopedColorConverter converter;
    const PointList identity = {{0, 0}, {1, 1}};
    // The gray target is the average of the picked channels: (200 + 100 + 50) / 3 is about 116.67,
    // or 0.4575 of full scale.
    const float mean = (350 / 3.0f) / 255.0f;
    // Picked inputs stay 0.05 away from the opposite end: black at 255 lands on 0.95 and white at
    // 0 on 0.05. If the pick passes the opposite point, that point moves instead: black at 0.702
    // pushes the top point from 0.5 to 0.752 and keeps its output of 0.8.
    const PickCase cases[] = {
        {"black", Pick::Black, false, BVColor(51, 102, 255), identity,
         {{0, identity}, {1, {{0.2f, 0}, {1, 1}}}, {2, {{0.4f, 0}, {1, 1}}}, {3, {{0.95f, 0}, {1, 1}}}}},
        {"black reaching the top point", Pick::Black, false, BVColor(179, 0, 0), {{0, 0}, {0.5f, 0.8f}},
         {{1, {{Level(179), 0}, {Level(179) + 0.05f, 0.8f}}}, {2, {{0, 0}, {0.5f, 0.8f}}}}},
        {"black drops inner points", Pick::Black, false, BVColor(25, 25, 25), {{0, 0}, {0.3f, 0.5f}, {0.8f, 0.9f}},
         {{1, {{Level(25), 0}, {0.8f, 0.9f}}}}},
        {"white", Pick::White, false, BVColor(0, 204, 255), identity,
         {{1, {{0, 0}, {0.05f, 1}}}, {2, {{0, 0}, {0.8f, 1}}}, {3, {{0, 0}, {1, 1}}}}},
        {"white reaching the bottom point", Pick::White, false, BVColor(204, 204, 204), {{0.9f, 0.2f}, {1, 1}},
         {{1, {{0.75f, 0.2f}, {0.8f, 1}}}}},
        {"gray", Pick::Gray, false, BVColor(200, 100, 50), {{0, 0}, {0.5f, 0.3f}, {1, 1}},
         {{0, {{0, 0}, {0.5f, 0.3f}, {1, 1}}},
          {1, {{0, 0}, {Level(200), mean}, {1, 1}}},
          {2, {{0, 0}, {Level(100), mean}, {1, 1}}},
          {3, {{0, 0}, {Level(50), mean}, {1, 1}}}}},
        {"gray kept off the ends", Pick::Gray, false, BVColor(250, 5, 128), identity,
         {{1, {{0, 0}, {0.95f, (383 / 3.0f) / 255}, {1, 1}}}, {2, {{0, 0}, {0.05f, (383 / 3.0f) / 255}, {1, 1}}}}},
        {"gray between raised ends", Pick::Gray, false, BVColor(100, 100, 100), {{0.2f, 0.1f}, {0.6f, 0.9f}},
         {{1, {{0.2f, 0.1f}, {0.393725f, 0.413725f}, {0.6f, 0.9f}}}}},
        {"black on the master curve", Pick::Black, true, BVColor(90, 120, 150), identity,
         {{0, {{Level(120), 0}, {1, 1}}}, {1, identity}, {3, identity}}},
        {"white on the master curve", Pick::White, true, BVColor(90, 120, 150), identity,
         {{0, {{0, 0}, {Level(120), 1}}}, {2, identity}}},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToneCurveSet set;
        for (int channel = 0; channel < ToneCurveSet::ChannelCount; ++channel)
            SetPoints(set, channel, c.startPoints);
        set.SetAdjustment(1, ToneAdjustment::Midtones, 0.25f);
        // Fits the splines first, so that SplinesValid being false afterwards proves the pick
        // discarded them.
        set.EvaluateCurve(0, 0.5f);
        RunPick(set, c);
        for (const auto& [channel, points] : c.expected)
            ExpectPoints(set, channel, points);
        EXPECT_EQ(set.Adjustment(1, ToneAdjustment::Midtones), 0.25f) << "adjustments stay";
        EXPECT_FALSE(set.SplinesValid());
    }
}

TEST(ToneCurvePicksTest, PicksDeselectOnlyTheChannelsTheyShape)
{
    const ScopedColorConverter converter;
    ToneCurveSet set;
    for (int channel = 0; channel < ToneCurveSet::ChannelCount; ++channel)
        set.SelectPoint(channel, 1.0f);
    set.SetBlackPoint(BVColor(10, 10, 10), false);
    // With masterOnly false the master curve is not shaped, so its selection survives.
    EXPECT_EQ(set.SelectedInput(0), 1.0f);
    for (int channel = 1; channel < ToneCurveSet::ChannelCount; ++channel)
        EXPECT_EQ(set.SelectedInput(channel), -1.0f) << "deselected although (1, 1) survives";
    set.SetWhitePoint(BVColor(200, 200, 200), true);
    EXPECT_EQ(set.SelectedInput(0), -1.0f);
}

// Without a converter that knows the pair, the gray value is a defined 0, never garbage.
TEST(ToneCurvePicksTest, MasterPickWithoutConversionUsesBlack)
{
    const ScopedColorConverter noConverter(nullptr);
    ToneCurveSet set;
    set.SetWhitePoint(BVColor(90, 120, 150), true);
    ExpectPoints(set, 0, {{0, 0}, {0.05f, 1}});
}

} // namespace

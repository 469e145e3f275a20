/*
 * Checks how one channel of a tone curve record becomes a line of text and is read back. A line
 * holds a label, a point count, four adjustments and then input and output pairs, separated by
 * spaces. The tests fill records directly or from text, then compare the written line or the
 * stored fields. Reading has two outcomes: a text with an unusable label or count, or with
 * adjustments cut short, leaves the channel alone, while missing pairs and unreadable numbers
 * after the count are tolerated and the rest is taken.
 */
#include "render/curves/ToneCurveData.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using Pairs = std::initializer_list<std::pair<float, float>>;

// The comparisons are exact because 0 and 1 have exact float values. Points beyond the count of 2
// are not looked at.
void ExpectIdentityChannel(const ToneCurveData& data, int channel)
{
    EXPECT_EQ(data.count[channel], 2);
    EXPECT_EQ(data.points[channel][0][0], 0.0f);
    EXPECT_EQ(data.points[channel][0][1], 0.0f);
    EXPECT_EQ(data.points[channel][1][0], 1.0f);
    EXPECT_EQ(data.points[channel][1][1], 1.0f);
    EXPECT_EQ(data.midtones[channel], 0.0f);
    EXPECT_EQ(data.contrast[channel], 0.0f);
    EXPECT_EQ(data.shadows[channel], 0.0f);
    EXPECT_EQ(data.highlights[channel], 0.0f);
}

// Writes straight into the record without the reader's checks, so the pairs must fit its point
// array. Slots after the last pair keep their old contents, and the count alone says how many
// points are valid.
void SetChannel(ToneCurveData& data, int channel, Pairs pairs, float midtones = 0, float contrast = 0,
                float shadows = 0, float highlights = 0)
{
    data.count[channel] = static_cast<int>(pairs.size());
    int i = 0;
    for (const auto& [input, output] : pairs) {
        data.points[channel][i][0] = input;
        data.points[channel][i][1] = output;
        ++i;
    }
    data.midtones[channel] = midtones;
    data.contrast[channel] = contrast;
    data.shadows[channel] = shadows;
    data.highlights[channel] = highlights;
}

TEST(ToneCurveDataTest, NewRecordHoldsIdentityChannels)
{
    const ToneCurveData data;
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        ExpectIdentityChannel(data, channel);
}

TEST(ToneCurveDataTest, WritesTheCurveText)
{
    struct Case
    {
        int channel;
        Pairs pairs;
        float midtones, contrast, shadows, highlights;
        const char* text;
    };
    // After the count come midtones, contrast, shadows and highlights, then the pairs: the blue
    // case's 0.25 is contrast, so it lands second among the four. The last case has no pairs and
    // writes a count of 0, a text the reader does not accept back.
    const Case cases[] = {
        {0, {{0, 0}, {1, 1}}, 0, 0, 0, 0, "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        {1, {{0, 0}, {1, 1}}, 0, 0, 0, 0, "RedCurve: 2 0 0 0 0 0 0 1 1"},
        {3, {{0, 0}, {0.5f, 0.6f}, {1, 1}}, 0, 0.25f, 0, 0, "BlueCurve: 3 0 0.25 0 0 0 0 0.5 0.6 1 1"},
        // Six significant digits; exponent form below 1e-4; the float is printed as a double.
        {2, {{0.00001f, 0.7019608f}, {1, 1}}, -0.5f, 1, 0.125f, 0.1f,
         "GreenCurve: 2 -0.5 1 0.125 0.1 1e-05 0.701961 1 1"},
        {0, {}, 0, 0, 0, 0, "RGBCurve: 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ToneCurveData data;
        SetChannel(data, c.channel, c.pairs, c.midtones, c.contrast, c.shadows, c.highlights);
        EXPECT_EQ(data.ChannelToString(c.channel), QString::fromLatin1(c.text));
    }
}

TEST(ToneCurveDataTest, WrittenTextReadsBackExactly)
{
    // These texts are already in the writer's own form. Six significant digits survive a trip
    // through float, so 0.333333 comes back as the same characters.
    const char* texts[] = {
        "RGBCurve: 2 0 0 0 0 0 0 1 1",
        "BlueCurve: 3 0 0.25 0 0 0 0 0.5 0.6 1 1",
        "RedCurve: 4 0.33 -0.12 0.5 -1 0 0.1 0.25 0.333333 0.75 0.666667 1 0.9",
        "GreenCurve: 2 -0.5 1 0.125 0.1 1e-05 0.701961 1 1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString written = QString::fromLatin1(text);
        // The channel has to match the label, since a text carrying another channel's label is not
        // read.
        const int channel = written.startsWith("RGB") ? 0 : written.startsWith("Red") ? 1 : written.startsWith("Green") ? 2 : 3;
        ToneCurveData data;
        data.ChannelFromString(channel, written);
        EXPECT_EQ(data.ChannelToString(channel), written);
    }
}

TEST(ToneCurveDataTest, ParsesPairsMidpointAndSpacing)
{
    ToneCurveData data;
    // Runs of spaces and spaces at either end are skipped, so they don't shift the numbers into
    // other fields.
    data.ChannelFromString(1, "  RedCurve:  3 0.1 0.2 0.3   0.4 0 0 0.5 0.6 1 1  ");
    EXPECT_EQ(data.count[1], 3);
    EXPECT_FLOAT_EQ(data.midtones[1], 0.1f);
    EXPECT_FLOAT_EQ(data.contrast[1], 0.2f);
    EXPECT_FLOAT_EQ(data.shadows[1], 0.3f);
    EXPECT_FLOAT_EQ(data.highlights[1], 0.4f);
    const float expected[3][2] = {{0, 0}, {0.5f, 0.6f}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(data.points[1][i][0], expected[i][0]);
        EXPECT_FLOAT_EQ(data.points[1][i][1], expected[i][1]);
    }
    // The other channels are untouched.
    ExpectIdentityChannel(data, 0);
    ExpectIdentityChannel(data, 2);
}

TEST(ToneCurveDataTest, CountAboveCapacityKeepsTheFirstTwentyFivePairs)
{
    // Each pair's output is its own index, so the last one stored shows where reading stopped: 24
    // means twenty-five pairs. Writing then uses the reduced count, not the 30 the text announced.
    QString text = "RGBCurve: 30 0 0 0 0";
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral(" %1 %2").arg(i / 29.0, 0, 'g', 6).arg(i);
    ToneCurveData data;
    data.ChannelFromString(0, text);
    EXPECT_EQ(data.count[0], 25);
    EXPECT_EQ(data.points[0][24][1], 24.0f);
    EXPECT_TRUE(data.ChannelToString(0).endsWith(" 24"));
}

TEST(ToneCurveDataTest, MissingPairsKeepWhatTheRecordHeld)
{
    ToneCurveData data;
    SetChannel(data, 1, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.7f, 0.8f}});
    // The text announces three points but gives two. The count still becomes 3, and the third
    // point stays at the 0.7 and 0.8 set above.
    data.ChannelFromString(1, "RedCurve: 3 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data.count[1], 3);
    EXPECT_EQ(data.points[1][1][0], 1.0f);
    EXPECT_EQ(data.points[1][2][0], 0.7f);
    EXPECT_EQ(data.points[1][2][1], 0.8f);
}

// Curve texts come from setting files: whatever they hold, a channel whose text is unusable
// keeps the curve it had, and nothing is read or written outside the record.
TEST(ToneCurveDataTest, MalformedTextsLeaveTheChannelAsItWas)
{
    const char* texts[] = {
        "",
        "   ",
        "RedCurve: 2 0 0 0 0 0 0 1 1",           // another channel's label
        "rgbcurve: 2 0 0 0 0 0 0 1 1",           // labels are case-sensitive
        "RGBCurve:2 0 0 0 0 0 0 1 1",            // label and count run together
        "RGBCurve:",                             // label only
        "RGBCurve: 3 0 0 0",                     // adjustments cut short
        "RGBCurve: 0 0 0 0 0",                   // no points
        "RGBCurve: -4 0 0 0 0 0 0 1 1",          // negative count
        "RGBCurve: two 0 0 0 0 0 0 1 1",         // count not a number
        "RGBCurve: 2.5 0 0 0 0 0 0 1 1",         // count not an integer
        "RGBCurve: 99999999999 0 0 0 0 0 0 1 1", // count beyond int
        "RGBCurve:\t2 0 0 0 0 0 0 1 1",          // only spaces separate
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The curve to be kept is the identity that a new record starts with.
        ToneCurveData data;
        data.ChannelFromString(0, QString::fromLatin1(text));
        ExpectIdentityChannel(data, 0);
    }
}

// No curve editor writes a text anywhere near the limit; a longer one is not even split.
TEST(ToneCurveDataTest, TextsLongerThanAnyWrittenOneLeaveTheChannelAsItWas)
{
    // The first point's output of 0.5 sets this curve apart from the identity, so a text that was
    // read can be told from one that was ignored.
    const QString text = QStringLiteral("RGBCurve: 2 0 0 0 0 0 0.5 1 1");
    ToneCurveData atTheLimit;
    atTheLimit.ChannelFromString(0, text.leftJustified(ToneCurveData::MaxTextLength));
    EXPECT_EQ(atTheLimit.ChannelToString(0), text);

    ToneCurveData beyond;
    // Padding with spaces changes the length but not the curve, so one character past the limit is
    // the sole difference from the text accepted above.
    beyond.ChannelFromString(0, text.leftJustified(ToneCurveData::MaxTextLength + 1));
    ExpectIdentityChannel(beyond, 0);
}

TEST(ToneCurveDataTest, UnreadableNumbersReadAsZero)
{
    struct Case
    {
        const char* text;
        float contrast;
        float secondInput;
    };
    // A bad number becomes 0 in its own place and the numbers after it keep theirs. Besides plain
    // letters this covers nan, infinities, a decimal comma and 1e39, which is beyond the largest
    // float of about 3.4e38.
    const Case cases[] = {
        {"RGBCurve: 2 0 x 0 0 0 0 0.5 1", 0, 0.5f},
        {"RGBCurve: 2 0 0.3 0 0 0 0 y 1", 0.3f, 0},
        {"RGBCurve: 2 0 nan 0 0 0 0 inf 1", 0, 0},
        {"RGBCurve: 2 0 1e39 0 0 0 0 -inf 1", 0, 0},
        {"RGBCurve: 2 0 0,5 0 0 0 0 0,5 1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ToneCurveData data;
        data.ChannelFromString(0, QString::fromLatin1(c.text));
        EXPECT_EQ(data.count[0], 2);
        EXPECT_EQ(data.contrast[0], c.contrast);
        EXPECT_EQ(data.points[0][1][0], c.secondInput);
        EXPECT_EQ(data.points[0][1][1], 1.0f);
    }
}

} // namespace

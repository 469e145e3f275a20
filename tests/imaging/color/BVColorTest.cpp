/*
 * Pins how a BVColor is built, written as text, parsed back and converted to other models, bytes
 * and floats. The conversion tests hold a ScopedColorConverter for their whole body, since results
 * between different models depend on the converter in place; one test passes nullptr to show what
 * is left without it. PrintTo makes failed comparisons and traces readable.
 */
#include "imaging/color/BVColor.h"

#include <gtest/gtest.h>

#include <QColor>

#include "imaging/color/ColorModel.h"
#include "support/TestColorConverter.h"

// Found by argument lookup, so it lives beside BVColor in the global namespace.
void PrintTo(const BVColor& color, std::ostream* out)
{
    *out << color.model << ": " << color.values[0] << " " << color.values[1] << " " << color.values[2] << " "
         << color.values[3];
}

namespace {

TEST(BVColorTest, ConstructionKeepsTheLowEightBits)
{
    // The three-number constructor wraps its arguments to a byte: 300 becomes 300 - 256 = 44, -1
    // becomes 255 and 256 becomes 0. The alpha of a QColor is not carried into the fourth value.
    EXPECT_EQ(BVColor(), BVColor(RgbModel, 192, 192, 192, 0));
    EXPECT_EQ(BVColor(300, -1, 256), BVColor(RgbModel, 44, 255, 0, 0));
    EXPECT_EQ(BVColor(QColor(1, 2, 3, 4)), BVColor(RgbModel, 1, 2, 3, 0));
}

TEST(BVColorTest, WritesAndReadsTheTextForm)
{
    struct Case
    {
        BVColor color;
        const char* text;
    };
    // The text holds as many values as the model has channels, with a space after the last one
    // too. The 9 in the HSB case is therefore not written. Values given together with a model are
    // not cut to a byte, so 32767 and -32768 survive the round trip.
    const Case cases[] = {
        {BVColor(), "RGB: 192 192 192 "},
        {BVColor(HsbModel, 359, -100, 32767, 9), "HSB: 359 -100 32767 "},
        {BVColor(CmykModel, 10, 20, 30, 40), "CMYK: 10 20 30 40 "},
        {BVColor(LabModel, 50, -128, 127, 0), "Lab: 50 -128 127 "},
        {BVColor(GrayModel, 128, 0, 0, 0), "Gray: 128 "},
        {BVColor(GrayModel, -32768, 0, 0, 0), "Gray: -32768 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.color.ToString(), QString::fromLatin1(c.text));
        // Starts from values that differ from those in the cases, so a parse that changes nothing
        // is noticed.
        BVColor parsed(RgbModel, 1, 2, 3, 4);
        parsed.FromString(c.color.ToString());
        EXPECT_EQ(parsed.model, c.color.model);
        // Values past the model's channel count are not in the text and cannot be expected back.
        for (int i = 0; i < BVColor::ChannelCount(c.color.model); ++i)
            EXPECT_EQ(parsed.values[i], c.color.values[i]) << i;
    }
    EXPECT_EQ(BVColor(7, 0, 0, 0, 0).ToString(), "0 0 0 ") << "an unknown model has no prefix";
}

TEST(BVColorTest, ParsingKeepsWhatTheTextDoesNotSay)
{
    const BVColor start(CmykModel, 1, 2, 3, 4);
    struct Case
    {
        const char* text;
        BVColor expected;
    };
    // A prefix must match exactly, including case, or the colour stays as it was. Once it matches,
    // the model's channels are all replaced: those without a number become 0, and reading stops at
    // the first word that is not a number, so "5 x 7" gives 5 0 0. Channels beyond the model keep
    // their old values, and surplus numbers are ignored. 40000 wraps to 40000 - 65536 = -25536.
    const Case cases[] = {
        {"Gray: 77", BVColor(GrayModel, 77, 2, 3, 4)},
        {"gray: 77", start},
        {"XYZ: 1 2 3", start},
        {"", start},
        {"   ", start},
        {"RGB:", BVColor(RgbModel, 0, 0, 0, 4)},
        {"RGB: 5", BVColor(RgbModel, 5, 0, 0, 4)},
        {"RGB: 5 x 7", BVColor(RgbModel, 5, 0, 0, 4)},
        {"  RGB:\t9\n8  7   6", BVColor(RgbModel, 9, 8, 7, 4)},
        {"RGB: -5 40000 7", BVColor(RgbModel, -5, -25536, 7, 4)},
        {"CMYK: 10 20 30 40 ", BVColor(CmykModel, 10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BVColor color = start;
        color.FromString(QString::fromLatin1(c.text));
        EXPECT_EQ(color, c.expected);
    }
}

TEST(BVColorTest, ConvertsThroughTheInstalledConverter)
{
    const ScopedColorConverter converter;
    struct Case
    {
        BVColor color;
        int r, g, b;
    };
    const Case cases[] = {
        {BVColor(10, 20, 30), 10, 20, 30},
        {BVColor(RgbModel, 300, -1, 511, 0), 44, 255, 255},   // low eight bits of each value
        {BVColor(CmykModel, 255, 255, 255, 255), 255, 255, 255}, // no ink: white
        {BVColor(CmykModel, 0, 255, 255, 255), 0, 255, 255},     // full cyan
        {BVColor(LabModel, 50, 10, 10, 0), 0, 0, 0},              // a pair the host does not convert
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.color));
        // No case expects 1, so an output that ToRgb8 fails to write shows up, even where black is
        // expected.
        unsigned char r = 1, g = 1, b = 1;
        c.color.ToRgb8(r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(c.color.ToQColor(), QColor(c.r, c.g, c.b, 255));
    }
    // The grey result is repeated in all four values, not just the first.
    EXPECT_EQ(BVColor(90, 120, 150).ConvertedTo(GrayModel), BVColor(GrayModel, 120, 120, 120, 120));
}

TEST(BVColorTest, WithoutConverterOnlyTheSameModelConverts)
{
    const ScopedColorConverter noConverter(nullptr);
    // A colour already in the requested model needs no converter. Between different models the
    // result is zeros in the requested model, which ToQColor turns into opaque black.
    EXPECT_EQ(BVColor(10, 20, 30).ConvertedTo(RgbModel), BVColor(10, 20, 30));
    EXPECT_EQ(BVColor(10, 20, 30).ConvertedTo(GrayModel), BVColor(GrayModel, 0, 0, 0, 0));
    EXPECT_EQ(BVColor(CmykModel, 1, 2, 3, 4).ToQColor(), QColor(0, 0, 0, 255));
}

TEST(BVColorTest, WritesFloatsInThePixelsModel)
{
    const ScopedColorConverter converter;
    struct Case
    {
        const char* name;
        BVColor color;
        PixelLayout layout;
        float expected[4]; // the pixel's samples; -1 is a sample left alone
    };
    // Samples are the byte value divided by 255, so 51 gives 0.2 and 102 gives 0.4. 256 + 51 is
    // first cut to 51. Alpha is left alone wherever it sits: with alpha first, the colour goes to
    // samples 1 to 3 and sample 0 keeps its -1.
    const Case cases[] = {
        {"rgb", BVColor(255, 51, 0), {RgbModel, 3, false, 1, 1, 3}, {1.0f, 0.2f, 0.0f, -1}},
        {"rgb with alpha last", BVColor(0, 102, 255), {RgbModel, 3, true, 1, 1, 4}, {0.0f, 0.4f, 1.0f, -1}},
        {"alpha first", BVColor(0, 102, 255), {RgbModel, 3, true, 1, 0, 4}, {-1, 0.0f, 0.4f, 1.0f}},
        {"gray", BVColor(90, 120, 150), {GrayModel, 1, false, 1, 1, 1}, {120 / 255.0f, -1, -1, -1}},
        {"low eight bits", BVColor(RgbModel, 256 + 51, -1, 0, 0), {RgbModel, 3, false, 1, 1, 3}, {0.2f, 1.0f, 0.0f, -1}},
        {"unconverted pair", BVColor(1, 2, 3), {LabModel, 3, false, 1, 1, 3}, {0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixel<float> pixel(c.layout);
        // Marks the whole storage, including samples beyond the layout's channels, so the check of
        // four samples also catches a write past a three-channel pixel.
        for (float& sample : pixel.storage)
            sample = -1;
        c.color.ToFloats(pixel);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(pixel[i], c.expected[i]) << i;
    }
}

} // namespace

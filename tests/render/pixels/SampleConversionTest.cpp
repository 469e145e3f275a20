/*
 * Checks how image samples turn into float working values and back, and how whole images are
 * filled, blended and clamped on the way. The scalar tests pin the rounding and the full scale of
 * each sample type, and the image tests lean on those numbers for their exact comparisons. The
 * image tests build small images whose rectangles differ or whose alpha sits in a different place,
 * run one operation, and read single pixels by picture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/pixels/BlendWorkingImageIntoTile.h"
#include "render/pixels/ClampColourSamples.h"
#include "render/pixels/ConvertToFloat.h"

namespace {

// FromFloat truncates, so a working value that lands even slightly below s / fullScale would come
// back as s - 1. The int counter lets the loop end at 255, which an unsigned char counter could
// never step past.
template <typename T>
void ExpectEverySampleSurvivesTheWorkingValue(int fullScale)
{
    for (int s = 0; s <= fullScale; ++s)
        ASSERT_EQ(FromFloat<T>(ToWorkingValue<T>(static_cast<T>(s))), s) << s;
}

TEST(SampleConversion, EverySampleComesBackFromItsWorkingValue)
{
    ExpectEverySampleSurvivesTheWorkingValue<unsigned char>(255);
    // Sixteen-bit samples reach white at 32768 and not at 65535.
    ExpectEverySampleSurvivesTheWorkingValue<unsigned short>(32768);
    EXPECT_EQ(ToWorkingValue<unsigned short>(32768), 1.0f);
}

TEST(SampleConversion, WorkingValuesTruncateAndClampIntoIntegerSamples)
{
    struct Case {
        float x;
        int eightBit;
        int sixteenBit;
        float floatSample;
    };
    // 0.999 * 255 is 254.7 and truncates to 254, and 0.5 * 255 is 127.5 and gives 127. Integer
    // samples clamp at both ends, while float samples pass through unclamped.
    const Case cases[] = {
        {0.999f, 254, 32735, 0.999f}, {1.0f, 255, 32768, 1.0f},   {1.2f, 255, 32768, 1.2f},
        {1.5f, 255, 32768, 1.5f},     {-0.1f, 0, 0, -0.1f},       {-0.2f, 0, 0, -0.2f},
        {0.5f, 127, 16384, 0.5f},     {1.02f, 255, 32768, 1.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FromFloat<unsigned char>(c.x), c.eightBit);
        EXPECT_EQ(FromFloat<unsigned short>(c.x), c.sixteenBit);
        EXPECT_EQ(FromFloat<float>(c.x), c.floatSample);
    }
}

TEST(SampleConversion, ConvertToFloatFillsOnlyTheOverlapWithAlpha)
{
    const PixelLayout rgba{0, 3, true, 1, 1, 4};
    Image<unsigned short> source(rgba, IntRect(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                source.PixelAddress(x, y)[c] = static_cast<unsigned short>(8192 * c);
    // The rectangles share only x and y of 2 and 3, since right and bottom are exclusive. The fill
    // of -7 marks every sample the conversion must leave alone.
    Image<float> working(rgba, IntRect(2, 2, 6, 6));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            std::fill(working.PixelAddress(x, y), working.PixelAddress(x, y) + 4, -7.0f);
    ConvertToFloat(source, working);
    EXPECT_EQ(working.PixelAddress(3, 3)[3], 0.75f);
    EXPECT_EQ(working.PixelAddress(2, 2)[1], 0.25f);
    EXPECT_EQ(working.PixelAddress(4, 4)[0], -7.0f);
    // Column 2 lies in the overlap but row 5 does not, so this catches a copy limited in x alone.
    EXPECT_EQ(working.PixelAddress(2, 5)[2], -7.0f);
}

TEST(SampleConversion, BlendMovesColourByStrengthAndKeepsAlpha)
{
    const PixelLayout argb{0, 3, true, 1, 0, 4};
    struct Case {
        float strength;
        unsigned char expected;
    };
    // At strength 0.5 a sample of 51 is 0.2, moves halfway to 1.0 and becomes 0.6, which is 153.
    for (const Case c : {Case{1.0f, 255}, Case{0.0f, 51}, Case{0.5f, 153}}) {
        Image<unsigned char> tile(argb, IntRect(0, 0, 2, 1));
        Image<float> working(argb, IntRect(-1, 0, 3, 1));
        for (int x = 0; x < 2; ++x)
            std::fill(tile.PixelAddress(x, 0), tile.PixelAddress(x, 0) + 4, 51);
        for (int x = -1; x < 3; ++x)
            std::fill(working.PixelAddress(x, 0), working.PixelAddress(x, 0) + 4, 1.0f);
        BlendWorkingImageIntoTile(working, c.strength, tile);
        SCOPED_TRACE(c.strength);
        EXPECT_EQ(tile.PixelAddress(1, 0)[0], 51) << "alpha comes first and stays";
        for (int channel = 1; channel < 4; ++channel)
            EXPECT_EQ(tile.PixelAddress(1, 0)[channel], c.expected);
    }
}

TEST(SampleConversion, ClampHoldsColourToUnitRangeAndLeavesAlpha)
{
    const PixelLayout rgba{0, 3, true, 1, 1, 4};
    Image<float> working(rgba, IntRect(0, 0, 1, 1));
    float* pixel = working.PixelAddress(0, 0);
    pixel[0] = -0.5f;
    pixel[1] = 1.5f;
    // Comparisons with a not-a-number are false, so a clamp made of two plain comparisons would
    // let it through; the result has to be 0.
    pixel[2] = std::nanf("");
    pixel[3] = 2.0f;
    ClampColourSamples(working);
    EXPECT_EQ(pixel[0], 0.0f);
    EXPECT_EQ(pixel[1], 1.0f);
    EXPECT_EQ(pixel[2], 0.0f);
    EXPECT_EQ(pixel[3], 2.0f);
}

} // namespace

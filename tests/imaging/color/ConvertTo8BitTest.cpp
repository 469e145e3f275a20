/*
 * Checks the narrowing of 16-bit samples, where 32768 is full scale, to 8-bit samples, where 255
 * is. One test pins the rounding at its turning points; the other pins which pixels are written
 * when the images' bounds differ or a rectangle is given.
 */
#include "imaging/color/ConvertTo8Bit.h"

#include <iterator>

#include <gtest/gtest.h>

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

TEST(ConvertTo8BitTest, SamplesRoundHalfUp)
{
    struct Case
    {
        unsigned short wide;
        unsigned char narrow;
    };
    // The result is value * 255 / 32768 rounded to the nearest integer. 64 gives 0.498 and so 0,
    // 65 gives 0.506 and so 1, and 16384 gives exactly 127.5, which goes up to 128.
    const Case cases[] = {{0, 0},     {64, 0},      {65, 1},      {128, 1},     {192, 1},
                          {193, 2},   {16384, 128}, {16320, 127}, {32703, 254}, {32704, 255},
                          {32767, 255}, {32768, 255}};
    // One row holds every case; 3-sample pixels with the row's padding behind them.
    const int pixels = (static_cast<int>(std::size(cases)) + 2) / 3;
    Image<unsigned short> source(Rgb, {0, 0, pixels, 2});
    Image<unsigned char> destination(Rgb, {0, 0, pixels, 2});
    // The index runs on across pixel borders, as samples in a row are adjacent. Using the second
    // row also tests that the row step is applied in both images.
    for (size_t i = 0; i < std::size(cases); ++i)
        source.PixelAddress(0, 1)[i] = cases[i].wide;
    ConvertTo8Bit(source, destination);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(destination.PixelAddress(0, 1)[i], cases[i].narrow) << cases[i].wide;
}

TEST(ConvertTo8BitTest, OnlyTheOverlapOrTheGivenRectChanges)
{
    struct Case
    {
        IntRect sourceBounds;
        bool useRect;
        IntRect rect;
        IntRect changed;
    };
    // Right and bottom edges are exclusive, so a source starting at column 4 merely touches the
    // destination and changes nothing.
    const Case cases[] = {
        {{0, 0, 4, 4}, false, {}, {0, 0, 4, 4}},
        {{2, 1, 6, 6}, false, {}, {2, 1, 4, 4}},
        {{4, 0, 8, 4}, false, {}, {}},
        {{0, 0, 4, 4}, true, {1, 2, 3, 3}, {1, 2, 3, 3}},
    };
    for (const Case& test : cases) {
        Image<unsigned short> source(Rgb, test.sourceBounds);
        for (int y = test.sourceBounds.top; y < test.sourceBounds.bottom; ++y)
            for (int i = 0; i < test.sourceBounds.Width() * 3; ++i)
                source.PixelAddress(test.sourceBounds.left, y)[i] = 32768;
        // The 7 marks untouched samples; it cannot be confused with a converted one, because the
        // source is full scale throughout and converts to 255.
        Image<unsigned char> destination(Rgb, {0, 0, 4, 4});
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 12; ++i)
                destination.PixelAddress(0, y)[i] = 7;
        if (test.useRect)
            ConvertRectTo8Bit(source, destination, test.rect);
        else
            ConvertTo8Bit(source, destination);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int i = 0; i < 3; ++i) {
                    const bool changed = !test.changed.IsEmpty() && x >= test.changed.left && x < test.changed.right
                                         && y >= test.changed.top && y < test.changed.bottom;
                    ASSERT_EQ(destination.PixelAddress(x, y)[i], changed ? 255 : 7) << x << "," << y;
                }
    }
}

} // namespace

/*
 * Checks nearest-neighbour resampling by the source pixels it picks. SampledColumns runs the
 * resampler on a one-row ramp and returns the columns taken, which the first test compares with
 * hand-worked lists for scaling, tiles and rectangles that reach past the source. The second test
 * doubles a small image to cover rows, multi-channel pixels and three sample types.
 */
#include "imaging/ResampleNearest.h"

#include <vector>

#include <gtest/gtest.h>

#include "imaging/ResampleTestImages.h"
#include "support/ImagingPrinters.h"

namespace {

// A one-row source whose pixel at column x holds x, so an output row spells out which
// source pixels were taken.
std::vector<int> SampledColumns(const IntRect& sourceBounds, const IntRect& sourceRect, const IntRect& destinationRect,
                                const IntRect& tile)
{
    Image<unsigned short> source(LayoutWithChannels(1), sourceBounds);
    FillImage<unsigned short>(source, [](int x, int, int) { return static_cast<unsigned short>(x); });
    Image<unsigned short> out(LayoutWithChannels(1), tile);
    ImageResize::ResampleNearest<unsigned short>(out, source, sourceRect, destinationRect);
    // The output has one channel and its bounds are the tile, so its first samples are the tile's
    // top row, starting at column tile.left.
    return std::vector<int>(out.Data(), out.Data() + tile.Width());
}

TEST(ResampleNearestTest, TakesThePixelUnderEachCentre)
{
    struct Case
    {
        const char* name;
        IntRect sourceBounds;
        IntRect sourceRect;
        IntRect destinationRect;
        IntRect tile;
        std::vector<int> columns;
    };
    // A destination column maps through its centre: when halving, column 0 has its centre at 0.5 *
    // 2 = 1.0 and takes pixel 1; when doubling, column 3 lands on 3.5 / 2 = 1.75 and also takes
    // pixel 1. The tile case starts at column 3 and must therefore begin with 1, not 0.
    const Case cases[] = {
        {"halving", {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 4, 1}, {0, 0, 4, 1}, {1, 3, 5, 7}},
        {"doubling", {0, 0, 4, 1}, {0, 0, 4, 1}, {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"scale one", {0, 0, 5, 1}, {0, 0, 5, 1}, {0, 0, 5, 1}, {0, 0, 5, 1}, {0, 1, 2, 3, 4}},
        {"a tile keeps its place", {0, 0, 4, 1}, {0, 0, 4, 1}, {0, 0, 8, 1}, {3, 0, 6, 1}, {1, 2, 2}},
        {"held inside the source rectangle", {0, 0, 10, 1}, {2, 0, 6, 1}, {0, 0, 4, 1}, {0, 0, 4, 1}, {2, 2, 2, 3}},
        {"held inside the source", {0, 0, 4, 1}, {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 1, 2, 3, 3, 3, 3, 3}},
        {"source rectangle missing the source: the source's own edge", {0, 0, 4, 1}, {10, 0, 14, 1}, {0, 0, 4, 1},
         {0, 0, 4, 1}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampledColumns(c.sourceBounds, c.sourceRect, c.destinationRect, c.tile), c.columns) << c.name;
}

TEST(ResampleNearestTest, CopiesWholePixelsOfEverySampleType)
{
    // Rows and columns alike, for every sample size: a 2 x 2 RGBA source doubled.
    const auto check = [](auto sample) {
        using T = decltype(sample);
        const auto source = PatternImage<T>(IntRect(0, 0, 2, 2), 4, 5);
        Image<T> out(LayoutWithChannels(4), IntRect(0, 0, 4, 4));
        ImageResize::ResampleNearest<T>(out, *source, source->Bounds(), out.Bounds());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int s = 0; s < 4; ++s)
                    ASSERT_EQ(out.PixelAddress(x, y)[s], source->PixelAddress(x / 2, y / 2)[s])
                        << "(" << x << ", " << y << ") sample size " << sizeof(T);
    };
    // The argument's value is ignored; its type selects the instantiation. A failed ASSERT leaves
    // just that call of the lambda, so the remaining types are still checked.
    check(static_cast<unsigned char>(0));
    check(static_cast<unsigned short>(0));
    check(0.0f);
}

} // namespace

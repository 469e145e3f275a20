/*
 * Pins down which source pixel each of the two point-sampling kernels takes, and that whole pixels
 * are carried over. A table of cases reduces the question to a single row whose samples are their
 * own column numbers, so the output lists the columns chosen. A second test doubles a small
 * four-channel pattern in both directions for three sample types. The last gives the direct kernel
 * a source and a tile with equal bounds but different channel orders, where it has to copy instead
 * of scale.
 */
#include "imaging/resample/ResampleDirect.h"
#include "imaging/resample/ResampleNearest.h"

#include <vector>

#include <gtest/gtest.h>

#include "imaging/resample/ResampleTestImages.h"
#include "support/ImagingPrinters.h"

namespace {

using PointKernel = void (*)(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&, const IntRect&);

// A one-row source whose pixel at column x holds x, so an output row spells out which
// source pixels were taken.
std::vector<int> SampledColumns(PointKernel kernel, const IntRect& sourceBounds, const IntRect& sourceRect,
                                const IntRect& destinationRect, const IntRect& tile)
{
    Image<unsigned short> source(LayoutWithChannels(1), sourceBounds);
    FillImage<unsigned short>(source, [](int x, int, int) { return static_cast<unsigned short>(x); });
    Image<unsigned short> out(LayoutWithChannels(1), tile);
    kernel(out, source, sourceRect, destinationRect);
    // One channel and one row, so tile.Width() samples from Data() are the whole output. Element 0
    // belongs to column tile.left, not to column 0.
    return std::vector<int>(out.Data(), out.Data() + tile.Width());
}

// The scale is source rectangle width over destination rectangle width. Nearest takes floor((x +
// 0.5) * scale) and direct floor(x * scale + 0.5): at scale 0.5, x = 3 gives 1 for nearest and 2
// for direct; at scale 2, x = 1 gives 3 and 2.
TEST(PointSamplingTest, NearestTakesThePixelUnderTheCentreDirectTheRoundedCoordinate)
{
    struct Case
    {
        const char* name;
        IntRect sourceBounds;
        IntRect sourceRect;
        IntRect destinationRect;
        IntRect tile;
        std::vector<int> nearest;
        std::vector<int> direct;
    };
    // The source rectangle's origin is not added to a position, it only limits it: with the
    // rectangle 2 to 6 at scale one, nearest turns positions 0, 1, 2, 3 into 2, 2, 2, 3. Direct is
    // limited by the source bounds alone: with bounds 2 to 6 at scale 2, its positions 0, 2, 4, 6
    // become 2, 2, 4, 5. Right edges are exclusive.
    const Case cases[] = {
        {"halving", {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 4, 1}, {0, 0, 4, 1}, {1, 3, 5, 7}, {0, 2, 4, 6}},
        {"doubling", {0, 0, 4, 1}, {0, 0, 4, 1}, {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 1, 1, 2, 2, 3, 3},
         {0, 1, 1, 2, 2, 3, 3, 3}},
        {"equal bounds: direct copies whatever the scale", {0, 0, 4, 1}, {0, 0, 4, 1}, {0, 0, 8, 1}, {0, 0, 4, 1},
         {0, 0, 1, 1}, {0, 1, 2, 3}},
        {"a tile keeps its place", {0, 0, 4, 1}, {0, 0, 4, 1}, {0, 0, 8, 1}, {3, 0, 6, 1}, {1, 2, 2}, {2, 2, 3}},
        {"scale one", {0, 0, 5, 1}, {0, 0, 5, 1}, {0, 0, 5, 1}, {0, 0, 4, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"held inside the source rectangle (nearest) or the source (direct)", {0, 0, 10, 1}, {2, 0, 6, 1},
         {0, 0, 4, 1}, {0, 0, 4, 1}, {2, 2, 2, 3}, {0, 1, 2, 3}},
        {"held inside the source", {0, 0, 4, 1}, {0, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 8, 1},
         {0, 1, 2, 3, 3, 3, 3, 3}, {0, 1, 2, 3, 3, 3, 3, 3}},
        {"a source not at the origin", {2, 0, 6, 1}, {0, 0, 8, 1}, {0, 0, 4, 1}, {0, 0, 4, 1}, {2, 3, 5, 5},
         {2, 2, 4, 5}},
        {"a source rectangle missing the source: its own edge", {0, 0, 4, 1}, {10, 0, 14, 1}, {0, 0, 4, 1},
         {0, 0, 4, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampledColumns(ImageResize::ResampleNearest<unsigned short>, c.sourceBounds, c.sourceRect,
                                 c.destinationRect, c.tile),
                  c.nearest)
            << c.name;
        EXPECT_EQ(SampledColumns(ImageResize::ResampleDirect<unsigned short>, c.sourceBounds, c.sourceRect,
                                 c.destinationRect, c.tile),
                  c.direct)
            << c.name;
    }
}

template <typename T>
void ExpectDoubledWholePixels()
{
    // Rows and columns alike: a 2 x 2 RGBA source doubled, every sample of every pixel.
    const auto source = PatternImage<T>(IntRect(0, 0, 2, 2), 4, 5);
    Image<T> nearest(LayoutWithChannels(4), IntRect(0, 0, 4, 4));
    Image<T> direct(LayoutWithChannels(4), IntRect(0, 0, 4, 4));
    ImageResize::ResampleNearest<T>(nearest, *source, source->Bounds(), nearest.Bounds());
    ImageResize::ResampleDirect<T>(direct, *source, source->Bounds(), direct.Bounds());
    const int directIndex[] = {0, 1, 1, 1}; // floor(x / 2 + 0.5), held inside
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int s = 0; s < 4; ++s) {
                // For coordinates from 0 up, integer x / 2 equals floor((x + 0.5) / 2): x = 3
                // gives 1.75, hence 1.
                ASSERT_EQ(nearest.PixelAddress(x, y)[s], source->PixelAddress(x / 2, y / 2)[s])
                    << "(" << x << ", " << y << ") sample size " << sizeof(T);
                ASSERT_EQ(direct.PixelAddress(x, y)[s], source->PixelAddress(directIndex[x], directIndex[y])[s])
                    << "(" << x << ", " << y << ") sample size " << sizeof(T);
            }
}

TEST(PointSamplingTest, CopiesWholePixelsOfEverySampleType)
{
    ExpectDoubledWholePixels<unsigned char>();
    ExpectDoubledWholePixels<unsigned short>();
    ExpectDoubledWholePixels<float>();
}

TEST(PointSamplingTest, DirectCopiesEqualBoundsReconcilingLayouts)
{
    // Equal bounds: a copy that moves alpha, whatever the two rectangles say.
    const PixelLayout alphaFirst{0, 3, true, 1, 0, 4};
    const IntRect bounds(3, 4, 5, 6);
    Image<unsigned char> source(alphaFirst, bounds);
    // Every pixel holds 10, 20, 30, 40 in memory order with alpha in front, so a plain byte copy
    // would leave 10 first; the expected 20, 30, 40, 10 has alpha moved to the end.
    FillImage<unsigned char>(source, [](int, int, int s) { return static_cast<unsigned char>(10 + 10 * s); });
    Image<unsigned char> tile(LayoutWithChannels(4), bounds);
    // Taken at their word these rectangles would ask for a reduction of about 14 times; they have
    // no effect because the source and the tile have the same bounds.
    ImageResize::ResampleDirect<unsigned char>(tile, source, IntRect(0, 0, 100, 100), IntRect(0, 0, 7, 7));
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            EXPECT_EQ(std::vector<int>(tile.PixelAddress(x, y), tile.PixelAddress(x, y) + 4),
                      std::vector<int>({20, 30, 40, 10}))
                << "(" << x << ", " << y << ")";
}

} // namespace

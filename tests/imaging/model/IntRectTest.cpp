/*
 * Checks IntRect's tile splitting, set operations, scaling and small edits, and PositiveModulo,
 * mostly against tables of exact coordinates. Right and bottom edges are exclusive, and a
 * rectangle may be empty or inverted without being corrected, which several cases rely on. For the
 * variable-size split a brute-force sweep backs up the table by testing the properties that
 * parallel work on tiles needs: no overlap and no gap.
 */
#include "imaging/model/IntRect.h"

#include <gtest/gtest.h>

#include "imaging/model/PositiveModulo.h"
#include "support/ImagingPrinters.h"

namespace {

using Tiles = std::vector<IntRect>;

// Equal tiles of width x height, row by row from the top-left corner of area.
Tiles Grid(const IntRect& area, int cols, int rows)
{
    // The divisions drop remainders, so cols and rows must divide the area exactly; 1920 x 1080 in
    // 4 x 2 gives tiles of 480 x 540.
    const int width = area.Width() / cols;
    const int height = area.Height() / rows;
    Tiles tiles;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            tiles.emplace_back(area.left + j * width, area.top + i * height, area.left + (j + 1) * width,
                               area.top + (i + 1) * height);
    return tiles;
}

struct SplitCase
{
    IntRect area;
    unsigned count;
    Tiles expected;
};

TEST(IntRectTest, SplitIntoTilesGivesNearlySquareTilesInReadingOrder)
{
    // Tiles have nearly equal areas, with the remainder going to the last ones: a height of 10 in
    // three rows gives 3, 3 and 4. Five tiles of 100 x 100 are a 2 x 2 grid of 50 x 40 tiles plus
    // a 100 x 20 strip, 2000 pixels each. The result may hold fewer tiles than asked for, so
    // callers must use its size and not the count.
    const SplitCase cases[] = {
        {{0, 0, 1920, 1080}, 4, Grid({0, 0, 1920, 1080}, 4, 1)},
        {{0, 0, 1920, 1080}, 8, Grid({0, 0, 1920, 1080}, 4, 2)},
        {{0, 0, 1920, 1080}, 6, Grid({0, 0, 1920, 1080}, 3, 2)},
        {{0, 0, 1080, 1920}, 8, Grid({0, 0, 1080, 1920}, 2, 4)},
        {{0, 0, 10, 10}, 3, {{0, 0, 10, 3}, {0, 3, 10, 6}, {0, 6, 10, 10}}},
        // A leftover tile takes the strip below the grid...
        {{0, 0, 100, 100},
         5,
         {{0, 0, 50, 40}, {50, 0, 100, 40}, {0, 40, 50, 80}, {50, 40, 100, 80}, {0, 80, 100, 100}}},
        {{10, 20, 110, 120},
         5,
         {{10, 20, 60, 60}, {60, 20, 110, 60}, {10, 60, 60, 100}, {60, 60, 110, 100}, {10, 100, 110, 120}}},
        // ...or the strip right of it, while the grid's bottom row is stretched down.
        {{0, 0, 1000, 1000},
         7,
         {{0, 0, 429, 333},
          {429, 0, 858, 333},
          {0, 333, 429, 666},
          {429, 333, 858, 666},
          {0, 666, 429, 1000},
          {429, 666, 858, 1000},
          {858, 0, 1000, 1000}}},
        {{0, 0, 10, 7}, 2, {{0, 0, 5, 7}, {5, 0, 10, 7}}},
        {{0, 0, 2, 1}, 2, {{0, 0, 1, 1}, {1, 0, 2, 1}}},
        {{3, 4, 5, 6}, 1, {{3, 4, 5, 6}}},
        {{5, 5, 5, 9}, 1, {{5, 5, 5, 9}}},
        // Too small for the grid: the collapsed tiles coincide and come back once, never as
        // several workers on the same pixels.
        {{0, 0, 1, 1}, 4, {{0, 0, 1, 1}}},
        {{0, 0, 3, 3}, 16, {{0, 0, 3, 3}}},
    };
    for (const SplitCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.area << " into " << test.count);
        EXPECT_EQ(test.area.SplitIntoTiles(test.count), test.expected);
    }
}

// Whatever the area and count: at most count tiles, inside the area, pairwise disjoint,
// and together exactly as large as the area.
TEST(IntRectTest, SplitIntoTilesCoversEveryPixelOnce)
{
    // The origin (7, -3) brings in an offset and negative coordinates, and the small sizes include
    // areas with fewer pixels than tiles.
    for (int width = 1; width <= 24; ++width) {
        for (int height = 1; height <= 24; height += 5) {
            for (unsigned count = 1; count <= 17; ++count) {
                const IntRect area(7, -3, 7 + width, -3 + height);
                SCOPED_TRACE(::testing::Message() << area << " into " << count);
                const Tiles tiles = area.SplitIntoTiles(count);
                ASSERT_LE(tiles.size(), count);
                long long covered = 0;
                for (size_t i = 0; i < tiles.size(); ++i) {
                    ASSERT_TRUE(tiles[i].IsInside(area)) << tiles[i];
                    // IsInside accepts an empty or inverted tile anywhere, so such a tile passes
                    // the check above and must not add to the covered area.
                    if (!tiles[i].IsEmpty())
                        covered += static_cast<long long>(tiles[i].Width()) * tiles[i].Height();
                    for (size_t j = i + 1; j < tiles.size(); ++j)
                        ASSERT_TRUE(tiles[i].Intersected(tiles[j]).IsEmpty()) << tiles[i] << tiles[j];
                }
                ASSERT_EQ(covered, static_cast<long long>(width) * height);
            }
        }
    }
}

struct FixedSplitCase
{
    IntRect area;
    int edge;
    Tiles expected;
};

TEST(IntRectTest, SplitIntoFixedSizeTilesHangsRowsFromTheBottomEdge)
{
    // The last row made, at the top, takes what is left: a height of 20 with edge 7 gives rows of
    // 7, 7 and 6 from the bottom up. Short columns sit at the right. An empty area gives no tiles
    // here, whereas SplitIntoTiles hands the empty area back as one tile.
    const FixedSplitCase cases[] = {
        {{0, 0, 2500, 1800},
         1000,
         {{0, 800, 1000, 1800},
          {1000, 800, 2000, 1800},
          {2000, 800, 2500, 1800},
          {0, 0, 1000, 800},
          {1000, 0, 2000, 800},
          {2000, 0, 2500, 800}}},
        {{10, 10, 20, 30},
         7,
         {{10, 23, 17, 30}, {17, 23, 20, 30}, {10, 16, 17, 23}, {17, 16, 20, 23}, {10, 10, 17, 16}, {17, 10, 20, 16}}},
        {{0, 0, 4, 4}, 4, {{0, 0, 4, 4}}},
        {{-5, -5, 5, 5}, 20, {{-5, -5, 5, 5}}},
        {{5, 5, 5, 9}, 3, {}},
        {{5, 5, 9, 5}, 3, {}},
    };
    for (const FixedSplitCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.area << " edge " << test.edge);
        EXPECT_EQ(test.area.SplitIntoFixedSizeTiles(test.edge), test.expected);
    }
}

TEST(IntRectTest, IntersectionsOfDisjointRectanglesAreCanonicallyEmpty)
{
    struct Case
    {
        IntRect a, b, expected;
    };
    // Rectangles that merely touch give (0, 0, 0, 0), not the zero-width (10, 0, 10, 10), so empty
    // results compare equal. An inverted input counts as empty too.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {5, -5, 20, 5}, {5, 0, 10, 5}},
        {{4, 4, 2, 8}, {0, 0, 10, 10}, {0, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.a.Intersected(test.b), test.expected) << test.a << test.b;
        IntRect inPlace = test.a;
        inPlace.Intersect(test.b);
        EXPECT_EQ(inPlace, test.expected) << test.a << test.b;
    }
}

TEST(IntRectTest, UnitedIgnoresAnEmptySide)
{
    struct Case
    {
        IntRect a, b, expected;
    };
    // When the left side is empty the right side comes back unchanged, even if it is empty itself;
    // two non-empty sides give their bounding box, gap included.
    const Case cases[] = {
        {{0, 0, 0, 0}, {5, 5, 5, 9}, {5, 5, 5, 9}},
        {{1, 1, 2, 2}, {5, 5, 5, 9}, {1, 1, 2, 2}},
        {{1, 1, 2, 2}, {-3, 4, 0, 6}, {-3, 1, 2, 6}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.a.United(test.b), test.expected) << test.a << test.b;
}

TEST(IntRectTest, ScaledRoundsHalvesUpwardOnBothSidesOfZero)
{
    // Halves go towards positive infinity: 0.5 becomes 1 and 2.5 becomes 3, but -1.5 becomes -1
    // and -2.5 becomes -2. Rounding away from zero, as std::round does, would fail the second
    // line.
    EXPECT_EQ(IntRect(1, 3, 5, 7).Scaled(0.5), IntRect(1, 2, 3, 4));
    EXPECT_EQ(IntRect(-3, -5, -1, 0).Scaled(0.5), IntRect(-1, -2, 0, 0));
    EXPECT_EQ(IntRect(10, 20, 30, 40).Scaled(1.0 / 3.0), IntRect(3, 7, 10, 13));
}

TEST(IntRectTest, SmallOperationsKeepUnnormalisedCoordinates)
{
    // The largest valid coordinate is one less than the exclusive edge, so 50 is clamped to 9.
    EXPECT_EQ(IntRect(0, 0, 10, 10).ClampPoint({-4, 50}), IntPoint(0, 9));
    EXPECT_EQ(IntRect(0, 0, 10, 10).ClampPoint({3, 4}), IntPoint(3, 4));
    EXPECT_TRUE(IntRect(50, 50, 40, 60).IsInside({0, 0, 1, 1}));
    EXPECT_TRUE(IntRect(2, 2, 4, 4).IsInside({2, 2, 4, 4}));
    EXPECT_FALSE(IntRect(2, 2, 5, 4).IsInside({2, 2, 4, 4}));
    // Each edge moves by one on its own and the inverted sides are not swapped.
    EXPECT_EQ(IntRect(5, 6, 1, 2).Inflated(-1), IntRect(6, 7, 0, 1));
    EXPECT_EQ(IntRect(IntPoint(1, 2), IntPoint(3, 4)), IntRect(1, 2, 3, 4));

    IntRect divided(0, 1, 5, 6);
    // Each edge is rounded up separately: 1 / 2 becomes 1 and 5 / 2 becomes 3.
    divided.DivideRoundingUp(2);
    EXPECT_EQ(divided, IntRect(0, 1, 3, 3));

    IntRect moved(0, 0, 2, 2);
    moved.Translate({-3, 4});
    EXPECT_EQ(moved, IntRect(-3, 4, -1, 6));
}

TEST(IntRectTest, PositiveModuloNeverGoesNegative)
{
    struct Case
    {
        int a, b, expected;
    };
    // In the last case the remainder of the smallest int is -2, and adding the modulus gives
    // 2147483644. Adding the modulus before dividing would leave -2, still negative.
    const Case cases[] = {{-7, 3, 2}, {7, 3, 1}, {-6, 3, 0}, {0, 5, 0}, {-2147483647 - 1, 2147483646, 2147483644}};
    for (const Case& test : cases)
        EXPECT_EQ(PositiveModulo(test.a, test.b), test.expected) << test.a << " mod " << test.b;
}

} // namespace

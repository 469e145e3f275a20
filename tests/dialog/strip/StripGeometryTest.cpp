/*
 * Checks the arithmetic behind a strip of thumbnails against fixed numbers, without creating a
 * widget. The first half covers sizes: a picture fitted into a box, the icon edge and grid cell an
 * area allows, and where a picture sits in its cell. The second half follows a drag: the
 * resistance past an end, the speed taken from the samples, the target that speed leads to and the
 * glide that gets there. Row stepping for arrows and carousels comes last.
 */
#include "dialog/strip/FitRectToBox.h"
#include "dialog/strip/StripGeometry.h"
#include "dialog/strip/StripGestures.h"

#include <gtest/gtest.h>

#include "support/ImagingPrinters.h"
#include "support/QtPrinters.h"

namespace {

TEST(FitRectToBox, FitsTheLongerSideIntoTheBoxShareRoundingHalfUp)
{
    const struct
    {
        IntRect rect;
        double fx, fy;
        QSize box;
        IntRect fitted;
        double scale;
    } cases[] = {
        {{0, 0, 4000, 3000}, 0.9, 0.9, {100, 100}, {0, 0, 90, 68}, 0.0225}, // 67.5 rounds up
        {{0, 0, 3000, 4000}, 0.9, 0.9, {100, 100}, {0, 0, 68, 90}, 0.0225},
        {{0, 0, 4000, 3000}, 0.9, 0.9, {144, 144}, {0, 0, 130, 97}, 0.0324},
        {{0, 0, 3000, 2000}, 0.9, 1.0, {100, 100}, {0, 0, 90, 60}, 0.03},  // the carousels' factors
        {{0, 0, 2000, 3000}, 0.9, 1.0, {100, 100}, {0, 0, 67, 100}, 1.0 / 30},
        {{10, 20, 110, 70}, 1.0, 1.0, {50, 50}, {5, 10, 55, 35}, 0.5},  // every coordinate scales
        {{0, 0, 50, 40}, 0.9, 0.9, {100, 100}, {0, 0, 90, 72}, 1.8},    // small photos are enlarged
        {{0, 0, 65500, 1}, 0.9, 0.9, {100, 100}, {0, 0, 90, 1}, 90.0 / 65500}, // a side keeps a pixel
        {{0, 0, 1, 65500}, 0.9, 1.0, {100, 100}, {0, 0, 1, 100}, 100.0 / 65500},
        {{0, 0, 0, 300}, 0.9, 0.9, {100, 100}, {0, 0, 0, 0}, 0.0},      // nothing to divide by
    };
    for (const auto& c : cases) {
        // Both outputs start with values no case expects, so the empty rectangle passes only if
        // zeros are really written to them.
        IntRect fitted(1, 2, 3, 4);
        double scale = -1.0;
        FitRectToBox(c.rect, c.fx, c.fy, c.box, fitted, scale);
        EXPECT_EQ(fitted, c.fitted) << c.rect;
        EXPECT_NEAR(scale, c.scale, 1e-12) << c.rect;
    }
}

// The icon edge comes from the side across the scrolling direction. A horizontal strip takes the
// captions out of its height, 120 - 32 = 88, while a vertical one gives the icon its full width
// and adds the text to the cell, 120 + 32 = 152. Spacing is a fraction of the cell and changes its
// width only: 120 x 1.5 = 180 and 152 x 1.25 = 190.
TEST(StripGeometry, ItemSizesFollowTheExtentCaptionsAndSpacing)
{
    const struct
    {
        const char* name;
        QSize area;
        Qt::Orientation orientation;
        float spacing;
        bool captions;
        int textHeight;
        int iconEdge;
        QSize grid;
    } cases[] = {
        {"plain strip", {400, 120}, Qt::Horizontal, 0.0f, false, 0, 120, {120, 120}},
        {"captions take two lines of 16", {400, 120}, Qt::Horizontal, 0.0f, true, 32, 88, {88, 120}},
        {"spacing widens the cell", {400, 120}, Qt::Horizontal, 0.5f, false, 0, 120, {180, 120}},
        {"wrapping strip uses the width", {120, 400}, Qt::Vertical, 0.0f, false, 0, 120, {120, 120}},
        {"captions below vertical icons", {120, 400}, Qt::Vertical, 0.0f, true, 32, 120, {152, 152}},
        {"vertical spacing widens by the cell height", {120, 400}, Qt::Vertical, 0.25f, true, 32, 120, {190, 152}},
    };
    for (const auto& c : cases) {
        StripGeometry::ItemSizes sizes;
        ASSERT_TRUE(StripGeometry::ItemSizesFor(c.area, c.orientation, c.spacing, c.captions, c.textHeight, sizes))
            << c.name;
        EXPECT_EQ(sizes.iconEdge, c.iconEdge) << c.name;
        EXPECT_EQ(sizes.grid, c.grid) << c.name;
    }
    StripGeometry::ItemSizes untouched;
    // An area with a zero or negative side has no sizes, which the caller learns from the return
    // value.
    EXPECT_FALSE(StripGeometry::ItemSizesFor({0, 120}, Qt::Horizontal, 0.0f, false, 0, untouched));
    EXPECT_FALSE(StripGeometry::ItemSizesFor({400, -1}, Qt::Horizontal, 0.0f, false, 0, untouched));
}

TEST(StripGeometry, PicturesGrowByAFifthOnlyWhenOutgrownAndSitCentred)
{
    // The new size is the needed size plus a fifth, not the old one plus a fifth: 120 x 1.2 = 144,
    // and 101 x 1.2 = 121.2 is cut to 121. An equal size does not count as outgrown.
    EXPECT_EQ(StripGeometry::GrownThumbnailSize(100, 120), 144);
    EXPECT_EQ(StripGeometry::GrownThumbnailSize(100, 101), 121);
    EXPECT_EQ(StripGeometry::GrownThumbnailSize(144, 100), 144);
    EXPECT_EQ(StripGeometry::GrownThumbnailSize(144, 144), 144);

    // Half of what is left on each axis: (100 - 90) / 2 = 5 and (100 - 68) / 2 = 16.
    EXPECT_EQ(StripGeometry::PictureOffset(100, {90, 68}), QPoint(5, 16));
    EXPECT_EQ(StripGeometry::PictureOffset(100, {68, 90}), QPoint(16, 5));
    EXPECT_EQ(StripGeometry::PictureOffset(100, {100, 100}), QPoint(0, 0));

    // The ratio divides the width in a horizontal strip and multiplies it in a vertical one. A
    // ratio of zero gives -1 rather than a division by zero.
    EXPECT_EQ(StripGeometry::HeightForWidth(120, 1.2f, Qt::Horizontal), 100);
    EXPECT_EQ(StripGeometry::HeightForWidth(100, 1.2f, Qt::Vertical), 120);
    EXPECT_EQ(StripGeometry::HeightForWidth(120, 0.0f, Qt::Horizontal), -1);
}

TEST(StripGestures, DraggingPastAnEndFollowsAtAThird)
{
    const StripGestures::ScrollRange range{0, 600};
    // Only the part beyond the end is divided by three: 690 lies 90 past 600, so it becomes 600 +
    // 30.
    EXPECT_EQ(range.Resist(-60), -20);
    EXPECT_EQ(range.Resist(-61), -20); // toward zero
    EXPECT_EQ(range.Resist(690), 630);
    EXPECT_EQ(range.Resist(300), 300);
    EXPECT_EQ(range.Clamp(-20), 0);
    EXPECT_EQ(range.Clamp(630), 600);
}

TEST(StripGestures, FlickSpeedComesFromTheRightSamples)
{
    using Samples = std::vector<StripGestures::DragSample>;
    // A sample is a position and its time in ms. Two last samples close together say little about
    // speed, so the whole drag is used: 140 px in 100 ms is 1.4. When they are 60 ms apart they
    // stand alone: 60 px in 60 ms is 1.0. The rest is measured from the last sample to now, and
    // 100 ms still counts as a flick.
    const struct
    {
        const char* name;
        Samples samples;
        qint64 now;
        double velocity;
    } cases[] = {
        {"last two 16 ms apart: first to last", {{0, 0}, {100, 84}, {140, 100}}, 100, 1.4},
        {"last two 60 ms apart: those two", {{0, 0}, {100, 40}, {160, 100}}, 100, 1.0},
        {"leftward", {{300, 0}, {100, 100}}, 110, -2.0},
        {"rested more than 100 ms", {{0, 0}, {200, 100}}, 201, 0.0},
        {"rested exactly 100 ms", {{0, 0}, {200, 100}}, 200, 2.0},
        {"no time between samples", {{0, 5}, {40, 5}}, 5, 0.0},
        {"one sample", {{10, 0}}, 0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StripGestures::FlickVelocity(c.samples, c.now), c.velocity) << c.name;
}

TEST(StripGestures, FlickGlidesAQuarterOfItsReachAgainstThePointer)
{
    const StripGestures::ScrollRange range{0, 2000};
    // 2 px/ms to the right pulls the content along: the value drops by 500 x 0.25 x 2.
    EXPECT_EQ(StripGestures::FlickTarget(1000, 2.0, 500, range), 750);
    EXPECT_EQ(StripGestures::FlickTarget(1000, -2.0, 500, range), 1250);
    EXPECT_EQ(StripGestures::FlickTarget(100, 2.0, 500, range), -50); // 150 past the start, at a third

    const StripGestures::Glide inside = StripGestures::GlideFor(1000, 750, 500, range);
    EXPECT_EQ(inside.endValue, 750);
    EXPECT_EQ(inside.duration, 500);
    EXPECT_EQ(inside.easing, QEasingCurve::OutCubic);

    // Released 20 px past the start with the pointer at rest: back to the start, quickly,
    // overshooting a little.
    const StripGestures::Glide back = StripGestures::GlideFor(-20, -6, 500, range);
    EXPECT_EQ(back.endValue, 0);
    EXPECT_EQ(back.duration, 250);
    EXPECT_EQ(back.easing, QEasingCurve::OutBack);
}

// A current row of -1 means none is current: forward starts at row 0, and back goes to the last
// row only when wrapping. With no rows at all the answer is -1.
TEST(StripGestures, ArrowsStepAndWrapOnlyWhenAsked)
{
    const struct
    {
        int current, count;
        bool forward, wrap;
        int expected;
    } cases[] = {
        {4, 5, true, false, 4},  {4, 5, true, true, 0},   {0, 5, false, false, 0}, {0, 5, false, true, 4},
        {2, 5, true, false, 3},  {2, 5, false, false, 1}, {-1, 5, true, false, 0}, {-1, 5, false, true, 4},
        {-1, 5, false, false, 0}, {0, 0, true, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripGestures::StepRow(c.current, c.count, c.forward, c.wrap), c.expected)
            << c.current << (c.forward ? " forward" : " back") << (c.wrap ? " wrapping" : "");

    // A carousel flick settles on the nearest cell.
    EXPECT_EQ(StripGestures::CarouselRowAt(-150, -150, 100, 10), 0);
    EXPECT_EQ(StripGestures::CarouselRowAt(-101, -150, 100, 10), 0);
    // Rows are counted from the minimum of -150 in cells of 100: (-100 + 150) / 100 = 0.5 rounds
    // up to row 1, while -101 gives 0.49 and stays at 0. Results outside the ten rows are held to
    // 0 and 9.
    EXPECT_EQ(StripGestures::CarouselRowAt(-100, -150, 100, 10), 1);
    EXPECT_EQ(StripGestures::CarouselRowAt(5000, -150, 100, 10), 9);
    EXPECT_EQ(StripGestures::CarouselRowAt(-900, -150, 100, 10), 0);
}

} // namespace

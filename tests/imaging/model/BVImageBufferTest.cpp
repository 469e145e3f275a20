/*
 * Checks how a pixel buffer lays out, owns, shares, moves and copies its memory, and when two
 * descriptions of a pixel's channels count as compatible. The geometry cases come first, since the
 * address, view and copy checks rest on the same padded rows and edge-exclusive bounds. Copy
 * checks number the pixels through a shared helper, so a wrong byte tells which pixel and sample
 * it came from. The layout checks use plain records and touch no pixel memory.
 */
#include "imaging/model/BVImageBuffer.h"

#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "imaging/model/PixelLayout.h"
#include "support/ImagingPrinters.h"

namespace {

// Bounds and sample format going in, geometry expected out. rowBytes is in bytes, while both
// strides count samples: a row of 20 bytes with 2-byte samples has a rowStride of 10.
struct GeometryCase
{
    IntRect bounds;
    int bytesPerChannel;
    int channels;
    int rowBytes;
    int pixelStride;
    int rowStride;
};

// Three pixels of three 2-byte samples take 18 bytes, padded to 20; seven single bytes are padded
// to 8. The last case has no width but five rows, and must give a row of 0 bytes rather than a
// padded minimum.
TEST(BVImageBufferTest, RowsArePaddedToFourBytesAndStridesFollow)
{
    const GeometryCase cases[] = {
        {{10, 20, 13, 22}, 1, 3, 12, 3, 12},
        {{10, 20, 13, 22}, 2, 3, 20, 3, 10},
        {{0, 0, 2, 1}, 1, 3, 8, 3, 8},
        {{0, 0, 5, 1}, 1, 4, 20, 4, 20},
        {{0, 0, 5, 1}, 1, 3, 16, 3, 16},
        {{0, 0, 7, 3}, 1, 1, 8, 1, 8},
        {{0, 0, 4, 2}, 2, 3, 24, 3, 12},
        {{0, 0, 3, 2}, 4, 3, 36, 3, 9},
        {{4, 4, 4, 9}, 1, 3, 0, 3, 0},
    };
    for (const GeometryCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.bounds << " x" << test.bytesPerChannel << " x" << test.channels);
        const BVImageBuffer buffer(test.bounds.left, test.bounds.top, test.bounds.right, test.bounds.bottom,
                                   test.bytesPerChannel, test.channels);
        EXPECT_TRUE(buffer.ownsData);
        EXPECT_EQ(buffer.bounds, test.bounds);
        EXPECT_EQ(buffer.bytesPerPixel, test.bytesPerChannel * test.channels);
        EXPECT_EQ(buffer.rowBytes, test.rowBytes);
        EXPECT_EQ(buffer.pixelStride, test.pixelStride);
        EXPECT_EQ(buffer.rowStride, test.rowStride);
        EXPECT_EQ(buffer.diagonalStride, test.pixelStride + test.rowStride);
    }
}

TEST(BVImageBufferTest, SizesWhoseRowsDoNotFitAreRefusedAsOutOfMemory)
{
    // A file may declare any size; a row length that wraps around would give a buffer far
    // smaller than its bounds, which every writer then overruns.
    const struct
    {
        int left, top, right, bottom, bytesPerChannel, channels;
    } cases[] = {
        {0, 0, 715827883, 1, 2, 3},                // 6 bytes a pixel wraps to a 4-byte row
        {0, 0, 357913942, 1, 2, 3},                // one pixel past the largest row
        {0, 0, 2147483647, 1, 1, 3},               // a whole int of pixels
        {-2000000000, 0, 2000000000, 1, 1, 1},     // the width itself does not fit
        {0, -2000000000, 1, 2000000000, 1, 1},     // nor the height
    };
    for (const auto& c : cases) {
        // The 0LL widens the subtraction to 64 bits; in plain int, 2000000000 less -2000000000
        // would overflow while the message is being built.
        SCOPED_TRACE(::testing::Message() << c.right - 0LL - c.left << " x " << c.bottom - 0LL - c.top);
        EXPECT_THROW(BVImageBuffer(c.left, c.top, c.right, c.bottom, c.bytesPerChannel, c.channels), std::bad_alloc);
    }
}

TEST(BVImageBufferTest, PixelsAreAddressedFromTheTopLeftCorner)
{
    const BVImageBuffer small(10, 20, 13, 22, 1, 3);
    // One row down and two pixels across: 12 + 2 * 3 = 18, where 12 is the padded length of a
    // 9-byte row.
    EXPECT_EQ(small.PixelAddress(12, 21) - small.data, 18);
    const BVImageBuffer negative(-5, -5, 5, 5, 2, 3);
    EXPECT_EQ(negative.PixelAddress(-5, -5), negative.data);
    // Addresses are relative to the bounds, not to zero: from (-5, -5), the point (0, 1) lies six
    // rows of 60 bytes down and five pixels of 6 bytes across.
    EXPECT_EQ(negative.PixelAddress(0, 1) - negative.data, 6 * 60 + 5 * 6);
}

TEST(BVImageBufferTest, CopiesAreViewsOfTheSamePixels)
{
    BVImageBuffer owner(0, 0, 3, 3, 1, 1);
    owner.PixelAddress(1, 1)[0] = 7;
    {
        const BVImageBuffer view(owner);
        EXPECT_FALSE(view.ownsData);
        EXPECT_EQ(view.data, owner.data);
        EXPECT_EQ(view.rowBytes, owner.rowBytes);
        EXPECT_EQ(view.bounds, owner.bounds);
        // A const view still gives writable pixels; this 9 is read back through the owner after
        // the view has gone.
        view.PixelAddress(2, 2)[0] = 9;

        // A view of a part keeps the owner's coordinates: its data starts at (1, 1), yet (2, 2)
        // names the same byte through either buffer.
        const BVImageBuffer part(owner, IntRect(1, 1, 3, 3));
        EXPECT_FALSE(part.ownsData);
        EXPECT_EQ(part.data, owner.PixelAddress(1, 1));
        EXPECT_EQ(part.rowStride, owner.rowStride);
        EXPECT_EQ(part.PixelAddress(2, 2), owner.PixelAddress(2, 2));
    }
    // The views are gone and freed nothing: the owner's pixels are still there.
    EXPECT_EQ(owner.PixelAddress(1, 1)[0], 7);
    EXPECT_EQ(owner.PixelAddress(2, 2)[0], 9);
}

TEST(BVImageBufferTest, MovingHandsOverOwnership)
{
    // A few bytes from the heap, and a buffer large enough to be mapped from the system:
    // once the first owner is gone, the pixels must still be there for the second.
    for (const IntRect& bounds : {IntRect(0, 0, 2, 2), IntRect(0, 0, 1024, 700)}) {
        // Held by pointer so that the moved-from buffer can be destroyed while the new one lives
        // on.
        auto owner = std::make_unique<BVImageBuffer>(bounds.left, bounds.top, bounds.right, bounds.bottom, 1, 3);
        unsigned char* pixels = owner->data;
        owner->PixelAddress(0, 0)[0] = 7;
        const BVImageBuffer moved(std::move(*owner));
        // Runs the moved-from buffer's destructor, which would free the pixels here if the move
        // had left it owning them.
        owner.reset();
        EXPECT_TRUE(moved.ownsData) << bounds.Width();
        EXPECT_EQ(moved.data, pixels) << bounds.Width();
        EXPECT_EQ(moved.PixelAddress(0, 0)[0], 7) << bounds.Width();
        // Touches the last sample of the last pixel, so the far end of the block is proved usable
        // as well as its start.
        moved.PixelAddress(bounds.right - 1, bounds.bottom - 1)[2] = 5;
        EXPECT_EQ(moved.PixelAddress(bounds.right - 1, bounds.bottom - 1)[2], 5) << bounds.Width();
    }
}

// Fills every byte with a value that names its pixel and sample.
void FillNumbered(BVImageBuffer& buffer, int base)
{
    // The numbers follow absolute coordinates, so the same pixel in two overlapping buffers
    // differs only by base. They stay distinct while x runs from 0 to 3 and a pixel has at most 4
    // bytes; beyond that, (4, 0) repeats (0, 1).
    for (int y = buffer.bounds.top; y < buffer.bounds.bottom; ++y)
        for (int x = buffer.bounds.left; x < buffer.bounds.right; ++x)
            for (int i = 0; i < buffer.bytesPerPixel; ++i)
                buffer.PixelAddress(x, y)[i] = static_cast<unsigned char>(base + 16 * y + 4 * x + i);
}

TEST(BVImageBufferTest, CopyRegionCopiesExactlyTheOverlap)
{
    struct Case
    {
        // The rectangle asked for, and below it the part that should change: the request clipped
        // to both buffers. Edges on the right and bottom are exclusive, so a request ending at x =
        // 2 misses a source that starts there. The inverted rectangle copies nothing.
        IntRect rect;
        IntRect copied;
    };
    // Source over (2, 1, 6, 4), target over (0, 0, 4, 3).
    const Case cases[] = {
        {{0, 0, 10, 10}, {2, 1, 4, 3}},
        {{3, 2, 4, 3}, {3, 2, 4, 3}},
        {{0, 0, 2, 3}, {}},
        {{4, 0, 10, 10}, {}},
        {{3, 3, 2, 2}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.rect);
        BVImageBuffer source(2, 1, 6, 4, 1, 3);
        FillNumbered(source, 100);
        BVImageBuffer target(0, 0, 4, 3, 1, 3);
        FillNumbered(target, 0);
        target.CopyRegion(test.rect, source);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // An untouched pixel must keep its own number, so writing outside the overlap
                // fails as surely as missing part of it. Target values reach 46 at most and copied
                // ones start above 100, so the two can't be confused.
                const bool copied = !test.copied.IsEmpty() && IntRect(x, y, x + 1, y + 1).IsInside(test.copied);
                const int base = copied ? 100 : 0;
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(target.PixelAddress(x, y)[i], static_cast<unsigned char>(base + 16 * y + 4 * x + i))
                        << x << "," << y;
            }
        }
    }
}

TEST(BVImageBufferTest, CopyRegionBetweenPixelSizesStaysInsideEachPixel)
{
    BVImageBuffer rgba(0, 0, 2, 1, 1, 4);
    FillNumbered(rgba, 0);
    BVImageBuffer rgb(0, 0, 2, 1, 1, 3);
    FillNumbered(rgb, 200);
    rgb.CopyRegion(rgb.bounds, rgba);
    // Pixel 1 of the source holds 4, 5, 6, 7. Copying the row as one run of bytes would put 3
    // here, so 4 shows that each buffer advances by its own pixel size.
    EXPECT_EQ(rgb.PixelAddress(1, 0)[0], 4);
    EXPECT_EQ(rgb.PixelAddress(1, 0)[2], 6);

    // Numbered afresh because the first copy overwrote these pixels.
    FillNumbered(rgb, 200);
    rgba.CopyRegion(rgba.bounds, rgb);
    EXPECT_EQ(rgba.PixelAddress(1, 0)[2], 206);
    // The three-byte source has nothing for the fourth byte, which keeps its earlier value.
    EXPECT_EQ(rgba.PixelAddress(1, 0)[3], 7);
}

TEST(PixelLayoutTest, MatchingIgnoresWhereAlphaSits)
{
    struct Case
    {
        PixelLayout a, b;
        bool matches;
    };
    const PixelLayout rgb{0, 3, false, 1, 1, 3};
    const PixelLayout rgba{0, 3, true, 1, 1, 4};
    const PixelLayout argb{0, 3, true, 1, 0, 4};
    // Matches any colour model, but the channels must still agree. Matching therefore doesn't
    // carry over: this matches both rgb and model 3, which don't match each other.
    const PixelLayout any3{PixelLayout::AnyColourModel, 3, false, 1, 1, 3};
    const Case cases[] = {
        {rgb, rgb, true},
        {rgba, argb, true},
        {rgb, any3, true},
        {any3, {3, 3, false, 1, 1, 3}, true},
        {rgb, {3, 3, false, 1, 1, 3}, false},
        {rgb, rgba, false},
        {rgb, {0, 4, false, 1, 1, 4}, false},
        {rgba, {0, 3, true, 2, 1, 4}, false},
        // Alpha mode counts only when both carry alpha.
        {rgb, {0, 3, false, 2, 1, 3}, true},
        {PixelLayout(), {PixelLayout::AnyColourModel, 0, false, 1, 0, 0}, true},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.a.Matches(test.b), test.matches) << test.a.colourModel << "/" << test.b.colourModel;
        // Asked both ways round, since the answer must not depend on which layout is the wildcard
        // or carries alpha.
        EXPECT_EQ(test.b.Matches(test.a), test.matches) << test.a.colourModel << "/" << test.b.colourModel;
    }
}

TEST(PixelLayoutTest, DefaultIsAnEmptyRecordAndAlphaIndicesFollowItsPlace)
{
    const PixelLayout empty;
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(empty, (PixelLayout{666, 0, false, 1, 1, 0}));
    const PixelLayout argb{0, 3, true, 1, 0, 0};
    // The total was given as 0; Consistent derives it as three colours plus one alpha.
    EXPECT_EQ(argb.Consistent().totalChannels, 4);
    EXPECT_EQ(argb.AlphaIndex(), 0);
    EXPECT_EQ(argb.FirstColourIndex(), 1);
    const PixelLayout rgba{0, 3, true, 1, 1, 4};
    EXPECT_EQ(rgba.AlphaIndex(), 3);
    EXPECT_EQ(rgba.FirstColourIndex(), 0);
}

} // namespace

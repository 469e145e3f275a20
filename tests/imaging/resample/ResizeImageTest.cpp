/*
 * Runs the resizer on small pictures with the listed methods and compares the samples with known
 * ones. A constant source set in contrasting surroundings shows stray reads, and a run over the
 * whole destination serves as the reference for the same resize done in tiles. Integer samples go
 * through pooled jobs, float ones through views of one destination. The last two tests pin what
 * must not be written: an unknown method changes nothing, and the buffer overload throws on sample
 * sizes it does not take.
 */
#include "imaging/resample/ResizeImage.h"

#include <cmath>
#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "imaging/resample/MakeScaleTileData.h"
#include "imaging/resample/ResampleTestImages.h"
#include "imaging/resample/ResizeImageParallel.h"
#include "imaging/resample/ResizeMethod.h"
#include "support/ImagingPrinters.h"

namespace {

// The tests loop over this list, so a new method is covered once it is added here. One numbered 6
// would also collide with the numbers the unknown-method test uses.
const int AllMethods[] = {ResizeMethod::Nearest,           ResizeMethod::Tent,  ResizeMethod::Cubic,
                          ResizeMethod::LanczosLobe,       ResizeMethod::LanczosLobeNarrow,
                          ResizeMethod::Direct};

// A constant source of a few pixels lies inside a larger image whose other pixels hold
// a very different value: any tap that strays outside the source shows in the output.
template <typename T>
void ExpectTinySourceReadsOnlyItself(const IntRect& sourceRect, const IntRect& destinationRect, int method)
{
    // The cast may drop a fraction, which does no harm: the fill and the comparison use the same
    // converted value.
    const T inside = static_cast<T>(0.25 * FullScale<T>());
    const T outside = static_cast<T>(FullScale<T>());
    const auto surround = FilledImage<T>(sourceRect.Inflated(8), 3, outside);
    // This is a view of the middle of surround, so the fill below replaces the source pixels and
    // leaves the 8-pixel margin at the outside value. A stray tap thus reads a wrong number from
    // allocated memory, not something unpredictable.
    Image<T> source(*surround, sourceRect);
    FillImage<T>(source, [=](int, int, int) { return inside; });

    Image<T> destination(LayoutWithChannels(3), destinationRect);
    ImageResize::ResizeImage<T>(destination, source, sourceRect, destinationRect, method);
    // Four bytes mean float here, where normalised weights may sum to slightly more or less than
    // 1. Integer samples must come back exactly.
    const double tolerance = sizeof(T) == 4 ? 1e-6 : 0.0;
    // A failed ASSERT leaves this helper but not the test, so each bad combination reports its
    // first wrong sample and the next combination still runs.
    for (int y = destinationRect.top; y < destinationRect.bottom; ++y)
        for (int x = destinationRect.left; x < destinationRect.right; ++x)
            for (int s = 0; s < 3; ++s)
                ASSERT_NEAR(destination.PixelAddress(x, y)[s], inside, tolerance)
                    << "(" << x << ", " << y << ") from " << sourceRect << " to " << destinationRect << ", method "
                    << method << ", sample size " << sizeof(T);
}

TEST(ResizeImageTest, TinySourcesNeverReadOutsideThemselves)
{
    // A 2 x 3000 photo reaches these sizes through the batch reduction and thumbnails;
    // one mirror at the edge is not enough for the four- and eight-tap filters.
    const IntRect sources[] = {{20, 30, 21, 31}, {20, 30, 21, 47}, {20, 30, 37, 31},
                               {20, 30, 22, 47}, {20, 30, 37, 32}, {20, 30, 24, 34}};
    // Paired with sources of 1 x 1, 1 x 17, 17 x 1, 2 x 17, 17 x 2 and 4 x 4 pixels, these reduce,
    // magnify or do both at once: 17 x 1 to 5 x 9 shrinks x and stretches y.
    const IntRect destinations[] = {{0, 0, 1, 1}, {0, 0, 5, 9}, {0, 0, 16, 3}};
    for (int method : AllMethods)
        for (const IntRect& source : sources)
            for (const IntRect& destination : destinations) {
                ExpectTinySourceReadsOnlyItself<unsigned char>(source, destination, method);
                ExpectTinySourceReadsOnlyItself<unsigned short>(source, destination, method);
                ExpectTinySourceReadsOnlyItself<float>(source, destination, method);
            }
}

struct TilingCase
{
    const char* name;
    IntRect source;
    IntRect destination;
};

// No ratio is a whole number (97 / 41 is about 2.37, 77 / 19 about 4.05), so the position of the
// filter against the source pixels shifts along the destination, and a tile that started from the
// wrong position would show.
const TilingCase TilingCases[] = {
    {"reduce", {0, 0, 97, 61}, {0, 0, 41, 29}},
    {"magnify", {0, 0, 23, 17}, {0, 0, 50, 37}},
    {"reduce in x, magnify in y", {0, 0, 77, 9}, {0, 0, 19, 31}},
};

constexpr unsigned UnevenTileCount = 5;

template <typename T>
boost::shared_ptr<Image<T>> Untiled(const TilingCase& c, int method)
{
    // The pattern arguments 4 and 11 must match those in the pooled and float runs, or the
    // comparison would be between different pictures.
    const auto source = PatternImage<T>(c.source, 4, 11);
    const auto destination = FilledImage<T>(c.destination, 4, 0);
    ImageResize::ResizeImage<T>(*destination, *source, c.source, c.destination, method);
    return destination;
}

// The tiles of a run must be uneven and many, or seams at tile edges could hide.
void ExpectUnevenTiles(const IntRect& area)
{
    // The split may yield fewer tiles than the five asked for; four are enough. This check also
    // makes front() below valid.
    const std::vector<IntRect> tiles = area.SplitIntoTiles(UnevenTileCount);
    ASSERT_GE(tiles.size(), 4u);
    bool uneven = false;
    for (const IntRect& tile : tiles)
        uneven = uneven || tile.Width() != tiles.front().Width() || tile.Height() != tiles.front().Height();
    ASSERT_TRUE(uneven) << area;
}

template <typename T>
void ExpectPooledTilesEqualWhole(const TilingCase& c, int method)
{
    const auto source = PatternImage<T>(c.source, 4, 11);
    const auto destination = FilledImage<T>(c.destination, 4, 0);
    const auto jobs = ImageResize::MakeScaleTileData<T>(destination, source, c.source, c.destination, method,
                                                        UnevenTileCount);
    // A failed run ends the helper here, so a half-written destination is not reported as a seam
    // as well.
    ASSERT_EQ(ImageResize::RunScaleTileJobs<T>(jobs), BVResult(0));
    EXPECT_TRUE(SamplesEqual(*Untiled<T>(c, method), *destination, c.destination))
        << c.name << ", method " << method << ", sample size " << sizeof(T);
}

TEST(ResizeImageTest, TiledRunsEqualOneRunOverTheWholeDestination)
{
    for (const TilingCase& c : TilingCases) {
        ExpectUnevenTiles(c.destination);
        for (int method : AllMethods) {
            ExpectPooledTilesEqualWhole<unsigned char>(c, method);
            ExpectPooledTilesEqualWhole<unsigned short>(c, method);

            // Float images have no pooled jobs; their callers resize views of tiles.
            const auto source = PatternImage<float>(c.source, 4, 11);
            const auto destination = FilledImage<float>(c.destination, 4, 0.0f);
            for (const IntRect& tile : c.destination.SplitIntoTiles(UnevenTileCount)) {
                Image<float> view(*destination, tile);
                // The rectangles passed are those of the whole resize, not the tile's. With the
                // tile as destination rectangle, the entire source would be squeezed into each
                // tile.
                ImageResize::ResizeImage<float>(view, *source, c.source, c.destination, method);
            }
            EXPECT_TRUE(SamplesEqual(*Untiled<float>(c, method), *destination, c.destination))
                << c.name << ", method " << method << ", float";
        }
    }
}

TEST(ResizeImageTest, UnknownMethodsLeaveTheDestinationAlone)
{
    const auto source = PatternImage<unsigned char>(IntRect(0, 0, 9, 9), 3, 2);
    for (int method : {-1, 6, 100}) {
        // Each method gets a fresh destination, so a write by one cannot be blamed on the next.
        // The fill is not zero, so clearing the picture would be noticed too.
        const auto destination = FilledImage<unsigned char>(IntRect(0, 0, 4, 4), 3, 42);
        ImageResize::ResizeImage<unsigned char>(*destination, *source, source->Bounds(), destination->Bounds(),
                                                method);
        EXPECT_TRUE(SamplesEqual(*FilledImage<unsigned char>(IntRect(0, 0, 4, 4), 3, 42), *destination,
                                 destination->Bounds()))
            << "method " << method;
    }
}

TEST(ResizeImageTest, BuffersResizeAsTheirSampleSizeSays)
{
    const IntRect from(0, 0, 31, 19);
    const IntRect to(0, 0, 12, 8);
    const PixelLayout rgb = LayoutWithChannels(3);

    const auto source16 = PatternImage<unsigned short>(from, 3, 4);
    const auto expected16 = FilledImage<unsigned short>(to, 3, 0);
    ImageResize::ResizeImage<unsigned short>(*expected16, *source16, from, to, ResizeMethod::LanczosLobe);
    const auto actual16 = FilledImage<unsigned short>(to, 3, 0);
    // No sample type is named in this call: the overload has to find the two-byte samples from the
    // buffers and match the explicit unsigned short run above.
    ImageResize::ResizeImage(actual16->buffer, rgb, source16->buffer, rgb, from, to, ResizeMethod::LanczosLobe);
    EXPECT_TRUE(SamplesEqual(*expected16, *actual16, to));

    // Float buffers, and a source whose samples differ in size from the destination's,
    // are refused before either buffer is touched.
    const auto sourceFloat = PatternImage<float>(from, 3, 4);
    // The fill value is the evidence: EXPECT_THROW lets the test go on, and the comparison after
    // it shows whether the refused call wrote to the destination first.
    const auto destinationFloat = FilledImage<float>(to, 3, 0.5f);
    EXPECT_THROW(ImageResize::ResizeImage(destinationFloat->buffer, rgb, sourceFloat->buffer, rgb, from, to,
                                          ResizeMethod::LanczosLobe),
                 std::exception);
    EXPECT_TRUE(SamplesEqual(*FilledImage<float>(to, 3, 0.5f), *destinationFloat, to));

    const auto destination8 = FilledImage<unsigned char>(to, 3, 9);
    EXPECT_THROW(ImageResize::ResizeImage(destination8->buffer, rgb, source16->buffer, rgb, from, to,
                                          ResizeMethod::LanczosLobe),
                 std::exception);
    EXPECT_TRUE(SamplesEqual(*FilledImage<unsigned char>(to, 3, 9), *destination8, to));
}

} // namespace

/*
 * Follows a parallel resize through its stages: merging the parts' result codes, cutting the
 * destination into tile jobs, running one job, and the two entry points that do it all. Jobs share
 * the source and write through views into one destination, so the tiles must not overlap. A job
 * reports failure as a code instead of an exception, and the merged code is what a caller sees.
 * The entry points are judged by comparing their output with a single resize over the whole
 * destination.
 */
#include "imaging/resample/ResizeImageParallel.h"

#include <vector>

#include <gtest/gtest.h>

#include "imaging/model/CombineResults.h"
#include "imaging/resample/MakeScaleTileData.h"
#include "imaging/resample/ResampleTestImages.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "imaging/resample/ScaleTile.h"
#include "support/AddressSpaceLimit.h"
#include "support/ImagingPrinters.h"

namespace {

// Success never changes the total, a negative code replaces it, and a positive part is recorded as
// -1. For -1, 0, -108 the total goes -1, -1, -108. For -108, 1 the abort comes last and leaves -1,
// so the order of the parts matters.
TEST(CombineResultsTest, LastFailureDecidesAndAbortCountsAsFailure)
{
    struct Case
    {
        std::vector<int> parts;
        int total;
    };
    const Case cases[] = {
        {{}, 0},
        {{0, 0, 0, 0}, 0},
        {{0, -108, 0, 0}, -108},
        {{-1, 0, -108}, -108},
        {{-108, 0, -1}, -1},
        {{0, 1, 0}, -1},
        {{-108, 1}, -1},
    };
    for (const Case& c : cases) {
        BVResult total = 0;
        for (int part : c.parts)
            ImageResize::CombineResults(total, part);
        EXPECT_EQ(total.Code(), c.total) << ::testing::PrintToString(c.parts);
    }
}

// Four jobs cut 1920 x 1080 into columns 480 wide; eight use the same columns in two rows of 540,
// listed left to right and then top to bottom. The number of jobs may be smaller than the count
// asked for.
TEST(MakeScaleTileDataTest, OneViewPerTileInTileOrderSharingTheSource)
{
    struct Case
    {
        IntRect destination;
        unsigned count;
        std::vector<IntRect> tiles;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 4, {{0, 0, 480, 1080}, {480, 0, 960, 1080}, {960, 0, 1440, 1080}, {1440, 0, 1920, 1080}}},
        {{0, 0, 1920, 1080},
         8,
         {{0, 0, 480, 540},
          {480, 0, 960, 540},
          {960, 0, 1440, 540},
          {1440, 0, 1920, 540},
          {0, 540, 480, 1080},
          {480, 540, 960, 1080},
          {960, 540, 1440, 1080},
          {1440, 540, 1920, 1080}}},
        // Fewer pixels than jobs: one job, never two on the same pixels at once.
        {{0, 0, 1, 1}, 4, {{0, 0, 1, 1}}},
    };
    // The jobs are only built here, never run, so a small source does for a large destination.
    const auto source = PatternImage<unsigned char>(IntRect(0, 0, 8, 8), 3, 1);
    for (const Case& c : cases) {
        const auto destination = boost::make_shared<Image<unsigned char>>(LayoutWithChannels(3), c.destination);
        const auto jobs = ImageResize::MakeScaleTileData<unsigned char>(destination, source, IntRect(0, 0, 8, 8),
                                                                        c.destination, ResizeMethod::LanczosLobe,
                                                                        c.count);
        // Must stop the test on a mismatch, because the loop below indexes the expected tiles by
        // job number.
        ASSERT_EQ(jobs.size(), c.tiles.size()) << c.destination << " in " << c.count;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(jobs[i]->tile->Bounds(), c.tiles[i]);
            // A tile's first sample has to be the destination's own memory at that corner.
            // Together with ownsData being false this shows that running the job writes straight
            // into the destination, with no copy back.
            EXPECT_EQ(jobs[i]->tile->Data(), destination->PixelAddress(c.tiles[i].left, c.tiles[i].top));
            EXPECT_FALSE(jobs[i]->tile->buffer.ownsData);
            EXPECT_EQ(jobs[i]->source, source);
            EXPECT_EQ(jobs[i]->sourceRect, IntRect(0, 0, 8, 8));
            // Each job carries the full rectangles, not its tile's share, because the scale and
            // the sampling positions come from them. Rectangles cut down to the tile could shift
            // the samples at the seams.
            EXPECT_EQ(jobs[i]->destinationRect, c.destination);
            EXPECT_EQ(jobs[i]->method, ResizeMethod::LanczosLobe);
        }
    }
}

TEST(ScaleTileTest, ReportsInsteadOfThrowing)
{
    const auto source = PatternImage<unsigned short>(IntRect(0, 0, 8, 8), 4, 1);
    const auto destination = FilledImage<unsigned short>(IntRect(0, 0, 4, 4), 4, 7);
    // One job object serves both halves of the test; only its tile and method change in between.
    auto job = boost::make_shared<ImageResize::ScaleTileData<unsigned short>>();
    job->source = source;
    job->sourceRect = source->Bounds();
    job->destinationRect = destination->Bounds();

    // An unknown method: nothing written, success.
    job->tile = destination;
    job->method = 6;
    EXPECT_EQ(ImageResize::ScaleTile<unsigned short>()(job), BVResult(0));
    EXPECT_TRUE(SamplesEqual(*FilledImage<unsigned short>(IntRect(0, 0, 4, 4), 4, 7), *destination,
                             destination->Bounds()));

    // A tile whose working rows cannot be allocated (the kernel allocates before it
    // touches a pixel, so the oversized view is never written): out of memory.
    job->tile = boost::make_shared<Image<unsigned short>>(*destination, IntRect(0, 0, 1 << 30, 1));
    job->method = ResizeMethod::LanczosLobe;
    BVResult result;
    {
        // The inner block ends the limit's lifetime before the result is checked, so the test
        // framework can allocate normally again. That is why `result` is declared outside it.
        const AddressSpaceLimit limit(256u << 20);
        result = ImageResize::ScaleTile<unsigned short>()(job);
    }
    EXPECT_EQ(result, BVResult(-108));
}

// The reference for the tests below: one call over the whole destination, without tiles. The
// destination always has three channels, as do the sources passed in.
template <typename T>
boost::shared_ptr<Image<T>> ResizedBy(int method, const boost::shared_ptr<Image<T>>& source, const IntRect& to)
{
    const auto destination = FilledImage<T>(to, 3, 0);
    ImageResize::ResizeImage<T>(*destination, *source, source->Bounds(), to, method);
    return destination;
}

// This overload takes no method. A destination wider than the source gets point sampling, anything
// else the tent filter. So 20 x 30 to 45 x 10 uses nearest although its height shrinks, and equal
// widths use the tent although the height grows.
TEST(ResizeImageParallelTest, PreviewCopyChoosesByHorizontalScale)
{
    struct Case
    {
        IntRect source;
        IntRect destination;
        int method;
    };
    const Case cases[] = {
        {{0, 0, 20, 12}, {0, 0, 40, 24}, ResizeMethod::Nearest}, // magnifies: point sampling
        {{0, 0, 40, 24}, {0, 0, 20, 12}, ResizeMethod::Tent},
        {{0, 0, 20, 12}, {0, 0, 20, 30}, ResizeMethod::Tent},    // equal widths; heights do not count
        {{0, 0, 20, 30}, {0, 0, 45, 10}, ResizeMethod::Nearest},
    };
    for (const Case& c : cases) {
        const auto source = PatternImage<unsigned char>(c.source, 3, 8);
        const auto destination = FilledImage<unsigned char>(c.destination, 3, 0);
        ASSERT_EQ(ImageResize::ResizeImageParallel<unsigned char>(destination, source, c.source, c.destination),
                  BVResult(0));
        // The output must also differ from what the other method gives; if both gave the same
        // pixels, the match above would not show which one ran.
        const int other = c.method == ResizeMethod::Nearest ? ResizeMethod::Tent : ResizeMethod::Nearest;
        EXPECT_TRUE(SamplesEqual(*ResizedBy(c.method, source, c.destination), *destination, c.destination))
            << c.source << " to " << c.destination;
        EXPECT_FALSE(SamplesEqual(*ResizedBy(other, source, c.destination), *destination, c.destination))
            << c.source << " to " << c.destination;
    }
}

TEST(ResizeImageParallelTest, BufferReadsUseTheTentOrRefuse)
{
    // Neither axis divides evenly (53 / 20 is 2.65, 37 / 14 about 2.64), so most sampling
    // positions are fractional and depend on where a tile lies in the destination.
    const IntRect from(0, 0, 53, 37);
    const IntRect to(0, 0, 20, 14);
    const PixelLayout rgb = LayoutWithChannels(3);

    const auto source8 = PatternImage<unsigned char>(from, 3, 6);
    const auto destination8 = FilledImage<unsigned char>(to, 3, 0);
    // This overload works on bare buffers: the sample size in bytes, the layout and both
    // rectangles are given as arguments, and the sample type has to be chosen from the size.
    EXPECT_EQ(ImageResize::ResizeImageParallel(destination8->buffer, source8->buffer, 1, rgb, from, to, 3),
              BVResult(0));
    EXPECT_TRUE(SamplesEqual(*ResizedBy(ResizeMethod::Tent, source8, to), *destination8, to));

    const auto source16 = PatternImage<unsigned short>(from, 3, 6);
    const auto destination16 = FilledImage<unsigned short>(to, 3, 0);
    EXPECT_EQ(ImageResize::ResizeImageParallel(destination16->buffer, source16->buffer, 2, rgb, from, to, 7),
              BVResult(0));
    EXPECT_TRUE(SamplesEqual(*ResizedBy(ResizeMethod::Tent, source16, to), *destination16, to));

    // Float samples, or a sample size the buffers do not have: -1, destination untouched.
    const auto sourceFloat = PatternImage<float>(from, 3, 6);
    // Filled with 0.25 instead of 0, so that even a write of zeros would be noticed.
    const auto destinationFloat = FilledImage<float>(to, 3, 0.25f);
    EXPECT_EQ(ImageResize::ResizeImageParallel(destinationFloat->buffer, sourceFloat->buffer, 4, rgb, from, to, 4),
              BVResult(-1));
    EXPECT_TRUE(SamplesEqual(*FilledImage<float>(to, 3, 0.25f), *destinationFloat, to));
    const auto untouched8 = FilledImage<unsigned char>(to, 3, 5);
    // Size 2 fits the source buffer but not the 8-bit destination; one buffer that disagrees is
    // enough for a refusal.
    EXPECT_EQ(ImageResize::ResizeImageParallel(untouched8->buffer, source16->buffer, 2, rgb, from, to, 4),
              BVResult(-1));
    EXPECT_TRUE(SamplesEqual(*FilledImage<unsigned char>(to, 3, 5), *untouched8, to));
}

} // namespace

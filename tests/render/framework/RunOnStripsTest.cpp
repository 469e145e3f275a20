#include "render/framework/RunOnStrips.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "render/FilmStepHarness.h"
#include "render/framework/RenderException.h"
#include "render/pixels/ForEachPixel.h"
#include "threads/WorkerPool.h"

namespace {

// Every pixel is visited by exactly one band, whatever the height and band count.
TEST(RunOnStrips, BandsCoverEveryPixelOnce)
{
    struct Case
    {
        IntRect rect;
        int bands;
    };
    const Case cases[] = {{IntRect(3, 5, 40, 6), 8}, {IntRect(-7, 2, 30, 9), 8},  {IntRect(0, 0, 50, 100), 8},
                          {IntRect(0, 0, 10, 13), 200}, {IntRect(0, 0, 10, 13), 1}, {IntRect(0, 0, 10, 0), 8}};
    for (const Case& c : cases) {
        Image<float> image(RgbLayout, c.rect);
        RunOnStrips(image, 1, [](Image<float>& whole) {
            ForEachPixel(whole, nullptr, nullptr, [](float* colour, int, int) { colour[0] = 0.0f; });
        });
        RunOnStrips(image, c.bands, [](Image<float>& band) {
            ForEachPixel(band, nullptr, nullptr, [](float* colour, int, int) { colour[0] += 1.0f; });
        });
        for (int y = c.rect.top; y < c.rect.bottom; ++y)
            for (int x = c.rect.left; x < c.rect.right; ++x)
                ASSERT_EQ(image.PixelAddress(x, y)[0], 1.0f) << x << ", " << y << " of " << c.bands << " bands";
    }
}

// The bands follow each other without gap from the top down, each at least one row and
// none higher than the one above it, the last ones far thinner than the first where there
// are rows enough: the threads that finish early wait little for the last band.
TEST(RunOnStrips, BandsThinTowardsTheBottom)
{
    struct Case
    {
        int height;
        int count;
    };
    for (const Case c : {Case{2646, 32}, Case{1000, 32}, Case{33, 32}, Case{32, 32}, Case{5, 3}, Case{100, 1}}) {
        const IntRect bounds(4, 10, 20, 10 + c.height);
        const std::vector<IntRect> bands = RowBands(bounds, c.count);
        ASSERT_EQ(bands.size(), static_cast<std::size_t>(c.count)) << c.height;
        int top = bounds.top;
        for (const IntRect& band : bands) {
            EXPECT_EQ(band.left, bounds.left);
            EXPECT_EQ(band.right, bounds.right);
            EXPECT_EQ(band.top, top) << c.height;
            EXPECT_GE(band.Height(), 1) << c.height;
            top = band.bottom;
        }
        EXPECT_EQ(top, bounds.bottom) << c.height;
        if (c.count > 1 && c.height >= 8 * c.count) {
            EXPECT_GE(bands.front().Height(), 5 * bands.back().Height()) << c.height;
        }
    }
}

// A band's failure reaches the caller as itself, so a task still ends as aborted or out of
// memory rather than as a plain failure.
TEST(RunOnStrips, ABandsExceptionReachesTheCallerUnchanged)
{
    Image<float> image(RgbLayout, IntRect(0, 0, 16, 64));
    EXPECT_THROW(RunOnStrips(image, 8,
                             [](Image<float>& band) {
                                 if (band.Bounds().top <= 24 && 24 < band.Bounds().bottom)
                                     throw RenderAbortException();
                             }),
                 RenderAbortException);
    EXPECT_THROW(RunOnStrips(image, 8, [](Image<float>&) { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_NO_THROW(RunOnStrips(image, 8, [](Image<float>&) {}));
}

// Called from tasks that hold every worker, as the tile tasks of a stage do, the bands
// still run (on the calling threads) instead of waiting for a free thread.
TEST(RunOnStrips, RunsFromTasksThatHoldEveryWorker)
{
    const int threads = WorkerPool::Shared().Threads();
    std::vector<Image<float>> images;
    for (int i = 0; i < threads * 2; ++i)
        images.emplace_back(RgbLayout, IntRect(0, 0, 32, 48));
    WorkersRun tasks = WorkerPool::Shared().Start(static_cast<int>(images.size()), [&images](int index) {
        RunOnStrips(images[static_cast<std::size_t>(index)], 8, [](Image<float>& band) {
            ForEachPixel(band, nullptr, nullptr, [](float* colour, int x, int y) { colour[0] = float(x + y); });
        });
    });
    tasks.Wait();
    EXPECT_FALSE(tasks.Failure());
    for (const Image<float>& image : images)
        EXPECT_EQ(image.PixelAddress(31, 47)[0], 78.0f);
}

} // namespace

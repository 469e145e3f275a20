#include "dialog/core/ThumbnailSource.h"
#include "dialog/core/ThumbnailSourceLoader.h"

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "host/StandaloneHostAdapter.h"
#include "imaging/color/ColorModel.h"
#include "imaging/io/ImageIO.h"
#include "memory/PhotoMemoryLedger.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/host/ImageRecord.h"
#include "support/ImagingPrinters.h"
#include "support/LedgerCapacity.h"
#include "support/PoolThreads.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/StartOnThread.h"

namespace {

constexpr PixelLayout Rgb{RgbModel, 3, false, 1, 1, 3};

bool SamePixels(const Image<unsigned char>& a, const Image<unsigned char>& b)
{
    if (a.Bounds() != b.Bounds())
        return false;
    const IntRect bounds = a.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        if (std::memcmp(a.PixelAddress(bounds.left, y), b.PixelAddress(bounds.left, y), size_t(bounds.Width()) * 3))
            return false;
    return true;
}

TEST(ThumbnailSource, SixteenBitPhotosAreReducedLikeTheirEightBitSelves)
{
    BVImageBuffer eight(0, 0, 400, 300, 1, 3);
    BVImageBuffer sixteen(0, 0, 400, 300, 2, 3);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 3; ++c) {
                const unsigned value = TestSample(x, y, c, 255);
                eight.PixelAddress(x, y)[c] = static_cast<unsigned char>(value);
                // The 16-bit sample that converts back to exactly this 8-bit one.
                const auto wide = static_cast<unsigned short>((value * 32768 + 127) / 255);
                std::memcpy(sixteen.PixelAddress(x, y) + 2 * c, &wide, 2);
            }
    const ThumbnailSource fromEight = ThumbnailSource::Reduce(eight, Rgb, 100);
    const ThumbnailSource fromSixteen = ThumbnailSource::Reduce(sixteen, Rgb, 100);
    EXPECT_EQ(fromEight.picture->Bounds(), IntRect(0, 0, 90, 68));
    EXPECT_DOUBLE_EQ(fromEight.scale, 0.225);
    EXPECT_EQ(fromSixteen.picture->buffer.bytesPerChannel, 1);
    EXPECT_TRUE(SamePixels(*fromEight.picture, *fromSixteen.picture));

    BVImageBuffer floats(0, 0, 4, 4, 4, 3);
    EXPECT_THROW(ThumbnailSource::Reduce(floats, Rgb, 100), std::invalid_argument);
}

// A panorama reduced to less than a pixel across keeps one: its thumbnail shows it, where an
// empty picture was taken for running out of memory.
TEST(ThumbnailSource, APhotoOfOnePixelAcrossKeepsAPixelInItsThumbnail)
{
    const struct
    {
        int width, height;
        IntRect reduced;
    } cases[] = {{65500, 1, {0, 0, 90, 1}}, {1, 65500, {0, 0, 1, 90}}, {65500, 2, {0, 0, 90, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        BVImageBuffer photo(0, 0, c.width, c.height, 1, 3);
        std::memset(photo.data, 90, size_t(photo.rowBytes) * size_t(c.height));
        const ThumbnailSource thumbnail = ThumbnailSource::Reduce(photo, Rgb, 100);
        ASSERT_EQ(thumbnail.picture->Bounds(), c.reduced);
        EXPECT_NEAR(thumbnail.picture->PixelAddress(0, 0)[0], 90, 2);
    }
}

TEST(ThumbnailSource, KeptSourceServesOnlyTheBoxItWasMadeFor)
{
    BVImageBuffer photo(0, 0, 400, 300, 1, 3);
    std::memset(photo.data, 90, size_t(photo.rowBytes) * 300);
    ImageRecord record;
    EXPECT_EQ(ThumbnailSource::CachedScale(record, 100), 0.0);
    ThumbnailSource::Reduce(photo, Rgb, 100).StoreIn(record);
    EXPECT_EQ(record.filterRect, IntRect(0, 0, 400, 300));
    EXPECT_EQ(record.imageRect, record.filterRect);
    EXPECT_DOUBLE_EQ(ThumbnailSource::CachedScale(record, 100), 0.225);
    EXPECT_EQ(ThumbnailSource::CachedScale(record, 144), 0.0);
}

// Writes a test JPEG of width x height named name into folder; its path.
QString WritePhoto(const TempFolder& folder, const QString& name, int width, int height, int quality)
{
    TestJpegOptions options;
    options.width = width;
    options.height = height;
    options.quality = quality;
    const QString path = folder.filePath(name);
    WriteTestJpeg(path, options);
    return path;
}

// The largest difference of two pictures' samples.
int LargestDifference(const Image<unsigned char>& a, const Image<unsigned char>& b)
{
    int largest = 0;
    const IntRect bounds = a.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(int(a.PixelAddress(x, y)[c]) - int(b.PixelAddress(x, y)[c])));
    return largest;
}

// Reading on the loader's threads gives the very picture reading reduced on the GUI thread
// gives, and within a few levels the one reduced from the whole photo the host reads; a
// file that cannot be read comes back as such.
TEST(ThumbnailSourceLoader, ReadsWhatTheHostReadsAndReportsWhatItCannot)
{
    RecordingDialogService dialogs;
    TempFolder folder;
    const QString good = WritePhoto(folder, "good.jpg", 640, 424, 85);
    const QString broken = folder.filePath("broken.jpg");
    WriteNotAPhoto(broken);

    ThumbnailSourceLoader loader;
    ASSERT_TRUE(loader.HasRoom());
    {
        // The memory a passing holder keeps makes the read wait on its thread until it is let
        // go, so the photo is still being read when asked, however fast the machine.
        const LedgerCapacity capacity(1'000'000);
        auto holding = LedgerCapacity::Ledger().Reserve(1'000'000, PhotoMemoryLedger::Hold::Passing, nullptr);
        ASSERT_EQ(holding.outcome, PhotoMemoryLedger::Answer::Outcome::Granted);
        loader.Request(7, good, 100);
        EXPECT_TRUE(loader.IsReading(7, 100));
        EXPECT_FALSE(loader.IsReading(7, 144));
        holding.reservation = {};
        loader.WaitUntilIdle();
    }
    EXPECT_FALSE(loader.IsReading(7, 100));
    loader.Request(8, broken, 100);
    loader.WaitUntilIdle();

    ThumbnailSourceLoader::Result read;
    ASSERT_TRUE(loader.TakeResult(read));
    EXPECT_EQ(read.imageId, 7);
    ASSERT_EQ(read.state, ThumbnailSourceLoader::Result::Ready);
    ThumbnailSourceLoader::Result failed;
    ASSERT_TRUE(loader.TakeResult(failed));
    EXPECT_EQ(failed.imageId, 8);
    EXPECT_EQ(failed.state, ThumbnailSourceLoader::Result::ReadFailed);
    // The reason comes along, so that the window need not decode the photo again to tell it.
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_FALSE(loader.TakeResult(failed));

    ImageIO reduced;
    reduced.LoadReduced(good, ThumbnailSource::ReadLongerSide(100));
    EXPECT_EQ(reduced.reduction, 2);
    const ThumbnailSource onGuiThread =
        ThumbnailSource::Reduce(*reduced.pixels, Rgb, IntRect(0, 0, 640, 424), 100);
    EXPECT_EQ(read.source.layout, Rgb);
    EXPECT_EQ(read.source.photoRect, IntRect(0, 0, 640, 424));
    EXPECT_DOUBLE_EQ(read.source.scale, onGuiThread.scale);
    EXPECT_TRUE(SamePixels(*read.source.picture, *onGuiThread.picture));

    StandaloneHostAdapter host;
    host.AddFiles({good});
    PixelLayout layout;
    const auto pixels = host.LoadFullImage(good, layout, host.GetImageIds().first());
    ASSERT_TRUE(pixels);
    const ThumbnailSource whole = ThumbnailSource::Reduce(*pixels, layout, 100);
    EXPECT_EQ(whole.layout, layout);
    EXPECT_DOUBLE_EQ(read.source.scale, whole.scale);
    ASSERT_EQ(read.source.picture->Bounds(), whole.picture->Bounds());
    EXPECT_LE(LargestDifference(*read.source.picture, *whole.picture), 16);
    EXPECT_TRUE(dialogs.warnings.isEmpty());
}

// A thumbnail needs a picture a few times its size, not the photo's: a 4000 x 3000 photo
// (36 MB) is read for a box of 100 within 1 MB, its eighth on each side, and fitted to the
// photo's own size, turned upright as the photo is.
TEST(ThumbnailSourceLoader, APhotoIsReadReducedToAFewTimesItsThumbnail)
{
    TempFolder folder;
    const QString upright = WritePhoto(folder, "upright.jpg", 4000, 3000, 50);
    const QString turned = WritePhoto(folder, "turned.jpg", 4000, 3000, 50);
    WriteTestOrientation(turned, 6);
    const LedgerCapacity capacity(1'000'000);

    ThumbnailSourceLoader loader;
    loader.Request(1, upright, 100);
    loader.Request(2, turned, 100);
    loader.WaitUntilIdle();
    const struct
    {
        IntRect photo;
        IntRect picture;
    } expected[] = {{{0, 0, 4000, 3000}, {0, 0, 90, 68}}, {{0, 0, 3000, 4000}, {0, 0, 68, 90}}};
    for (int i = 0; i < 2; ++i) {
        ThumbnailSourceLoader::Result read;
        ASSERT_TRUE(loader.TakeResult(read));
        ASSERT_EQ(read.state, ThumbnailSourceLoader::Result::Ready) << read.error.toStdString();
        const auto& wanted = expected[read.imageId - 1];
        EXPECT_EQ(read.source.photoRect, wanted.photo);
        EXPECT_DOUBLE_EQ(read.source.scale, 0.0225);
        EXPECT_EQ(read.source.picture->Bounds(), wanted.picture);
    }
    EXPECT_LE(LedgerCapacity::Ledger().MostHeld(), 1'000'000u);
}

// Half as many photos are read at once as the program has workers, one at least: at
// OMBREL_WORKERS=1 (the pool's limit stands for it here) one at a time, whatever the
// processor's count. Each read waits for the memory held here, so none has ended when the
// next is asked for.
TEST(ThumbnailSourceLoader, ReadsHalfAsManyPhotosAtOnceAsThereAreWorkers)
{
    TempFolder folder;
    const QString path = WritePhoto(folder, "photo.jpg", 64, 48, 85);
    const LedgerCapacity capacity(1'000'000);
    const struct
    {
        int workers;
        int reads;
    } cases[] = {{1, 1}, {2, 1}, {5, 2}, {6, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers");
        const PoolThreads workers(c.workers);
        auto holding = LedgerCapacity::Ledger().Reserve(1'000'000, PhotoMemoryLedger::Hold::Passing, nullptr);
        ASSERT_EQ(holding.outcome, PhotoMemoryLedger::Answer::Outcome::Granted);
        ThumbnailSourceLoader loader;
        int asked = 0;
        while (loader.HasRoom() && asked <= c.workers)
            loader.Request(asked++, path, 100);
        EXPECT_EQ(asked, c.reads) << "photos read at once";
        holding.reservation = {};
        loader.WaitUntilIdle();
    }
}

// The loader reads on several threads: where the machine has no room for another decode
// beside what is held (a photo decoded elsewhere meanwhile), a read waits for it to be let
// go instead of decoding beside it, and a loader that goes stops its waiting reads and
// waits for them: nothing of them runs on after it (nor, as the program ends, after what
// they use is gone).
TEST(ThumbnailSourceLoader, AReadWaitsForTheMemoryHeldElsewhereInsteadOfDecodingBesideIt)
{
    TempFolder folder;
    const QString path = WritePhoto(folder, "photo.jpg", 640, 424, 85);
    const LedgerCapacity capacity(1'000'000);
    PhotoMemoryLedger& ledger = LedgerCapacity::Ledger();
    PhotoMemoryLedger::Reservation elsewhere =
        ledger.Reserve(999'000, PhotoMemoryLedger::Hold::Passing, nullptr).reservation;
    ASSERT_EQ(ledger.Held(), 999'000u);

    const int runningBefore = RunningOnThreads();
    {
        ThumbnailSourceLoader going;
        going.Request(8, path, 100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, 20000));
    }
    EXPECT_EQ(ledger.Waiting(), 0) << "a read of the loader that went still waits";
    EXPECT_EQ(RunningOnThreads(), runningBefore) << "a read of the loader that went still runs";

    ThumbnailSourceLoader loader;
    loader.Request(7, path, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, 20000));
    EXPECT_TRUE(loader.IsReading(7, 100));

    elsewhere = PhotoMemoryLedger::Reservation();
    loader.WaitUntilIdle();
    ThumbnailSourceLoader::Result read;
    ASSERT_TRUE(loader.TakeResult(read));
    EXPECT_EQ(read.state, ThumbnailSourceLoader::Result::Ready) << read.error.toStdString();
    EXPECT_EQ(ledger.MostHeld(), 999'000u);
    EXPECT_EQ(ledger.Held(), 0u);
}

} // namespace

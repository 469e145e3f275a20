#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <future>
#include <tiffio.h>
#include <vector>

#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/batch/PhotoReadAhead.h"
#include "support/BufferPixelBytes.h"
#include "support/LedgerCapacity.h"
#include "support/ParkedThreads.h"
#include "support/ReadFailure.h"
#include "support/RoomForTest.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/RowProgress.h"

namespace {

class PhotoReadAheadTest : public ::testing::Test
{
protected:
    QString WritePhoto(const QString& name, int width)
    {
        TestJpegOptions options;
        options.width = width;
        const QString path = folder.filePath(name);
        WriteTestJpeg(path, options);
        return path;
    }

    TempFolder folder;
    PhotoReadAhead readAhead;
};

TEST_F(PhotoReadAheadTest, HandsOverThePhotoAsAReadOfItsOwnWouldGiveIt)
{
    const QString path = WritePhoto("photo.jpg", 40);
    ImageIO direct;
    direct.Load(path);

    readAhead.Start(path);
    const boost::shared_ptr<ImageIO> read = readAhead.Take(path);

    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels->bounds, direct.pixels->bounds);
    EXPECT_EQ(PixelBytes(*read->pixels), PixelBytes(*direct.pixels));
    EXPECT_EQ(read->fileName, direct.fileName);
    EXPECT_FALSE(readAhead.Take(path)) << "a read is handed over once";
}

// Handed over as soon as it is open, a photo's rows arrive in its decodedRows and end as a
// read of its own gives them; a decoding stopped is over once the stop returns, and its
// rows wait for nothing more.
TEST_F(PhotoReadAheadTest, HandsOverAnOpenPhotoWhoseRowsArriveAsTheyDecodeOrStop)
{
    const QString path = WritePhoto("photo.jpg", 40);
    ImageIO direct;
    direct.Load(path);
    readAhead.HandOverOpened(true);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "decoded");
        readAhead.Start(path);
        const boost::shared_ptr<ImageIO> read = readAhead.Take(path);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->decodedRows);
        EXPECT_EQ(read->pixels->bounds, direct.pixels->bounds);
        if (stop) {
            readAhead.StopDecoding();
            EXPECT_NE(read->decodedRows->WaitFor(read->decodedRows->Rows(), 0), RowProgress::Outcome::Waiting);
            continue;
        }
        ASSERT_EQ(read->decodedRows->WaitFor(read->decodedRows->Rows()), RowProgress::Outcome::Ready);
        EXPECT_EQ(PixelBytes(*read->pixels), PixelBytes(*direct.pixels));
    }
}

// A photo handed over open whose data is damaged part way: every reader waiting for its
// rows wakes, told why in the words a read of its own gives; the rows decoded above the
// damage stay good.
TEST_F(PhotoReadAheadTest, AnOpenPhotoDamagedPartWayWakesEveryReaderWithTheReadsWords)
{
    TestTiffOptions options;
    options.width = 96;
    options.height = 400;
    options.rowsPerStrip = 16;
    const struct {
        const char* name;
        int compression;
        bool planar;
    } cases[] = {
        {"deflate.tif", COMPRESSION_ADOBE_DEFLATE, false},
        {"lzw_planes.tif", COMPRESSION_LZW, true},
    };
    readAhead.HandOverOpened(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.compression = c.compression;
        options.planar = c.planar;
        const QString path = folder.filePath(c.name);
        // The damaged strip starts at row 288.
        WriteTestTiffDamagedPartWay(path, options, 0.75);
        const QString reason = ReadFailure(path);
        ASSERT_FALSE(reason.isEmpty()) << "the damaged photo reads whole";

        readAhead.Start(path);
        const boost::shared_ptr<ImageIO> read = readAhead.Take(path);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->decodedRows);
        const RowProgress& rows = *read->decodedRows;
        std::vector<std::future<RowProgress::Outcome>> readers;
        for (int i = 0; i < 3; ++i)
            readers.push_back(std::async(std::launch::async, [&rows] { return rows.WaitFor(rows.Rows()); }));
        for (auto& reader : readers)
            EXPECT_EQ(reader.get(), RowProgress::Outcome::Failed);
        EXPECT_EQ(rows.Why(), reason);
        EXPECT_EQ(rows.WaitFor(288, 0), RowProgress::Outcome::Ready) << "the rows above the damage were not told complete";
        EXPECT_LT(rows.CompleteRows(), 288 + 16);
    }
}

TEST_F(PhotoReadAheadTest, HandsOverNothingForAnotherOrAChangedFile)
{
    const struct {
        const char* name;
        bool replaceAfterStart;
        bool askForAnother;
    } cases[] = {
        {"another photo asked for", false, true},
        {"the photo replaced meanwhile", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WritePhoto("photo.jpg", 40);
        const QString other = WritePhoto("other.jpg", 24);
        readAhead.Start(path);
        if (c.replaceAfterStart) {
            // As a save does it: a complete new file renamed over the old one.
            const QString written = WritePhoto("written.jpg", 24);
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(written, path));
        }
        EXPECT_FALSE(readAhead.Take(c.askForAnother ? other : path));
    }
}

TEST_F(PhotoReadAheadTest, AFailedReadFailsAsItsOwnReadWould)
{
    const QString path = folder.filePath("broken.jpg");
    WriteNotAPhoto(path);
    QString expected;
    try {
        ImageIO().Load(path);
    } catch (const ImageIOException& e) {
        expected = e.Message();
    }
    ASSERT_FALSE(expected.isEmpty());

    readAhead.Start(path);
    try {
        readAhead.Take(path);
        ADD_FAILURE() << "the read's failure was swallowed";
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.Message(), expected);
    }
}

// Where the machine has room for one photo's pixels, the next photo is read once the one
// before has let go of its own, never beside them; and a read stopped meanwhile ends.
TEST_F(PhotoReadAheadTest, TheNextPhotoWaitsForTheMemoryOfTheOneBefore)
{
    // 400 x 16 pixels: 19,200 bytes.
    const QString first = WritePhoto("first.jpg", 400);
    const QString second = WritePhoto("second.jpg", 400);
    const LedgerCapacity capacity(30'000);
    PhotoMemoryLedger& ledger = LedgerCapacity::Ledger();

    boost::shared_ptr<ImageIO> before = readAhead.Read(first);
    ASSERT_TRUE(before);
    EXPECT_EQ(ledger.Held(), 19'200u);
    readAhead.Start(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, 20000));
    before.reset();
    const boost::shared_ptr<ImageIO> next = readAhead.Take(second);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->pixels->bounds, IntRect(0, 0, 400, 16));
    EXPECT_EQ(ledger.MostHeld(), 19'200u);

    readAhead.Start(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, 20000));
    readAhead.Drop();
    EXPECT_EQ(ledger.Waiting(), 0);
    EXPECT_EQ(ledger.Held(), 19'200u);
}

// A photo read ahead is let go with its last holder: the memory counted for it is free the
// moment the caller lets go of it, however long the thread that read it takes to end;
// neither that thread nor the read ahead keeps it, nor does the read of the next photo.
TEST_F(PhotoReadAheadTest, APhotoIsLetGoWithItsLastHolderWhileItsThreadHasNotEnded)
{
    const QString first = WritePhoto("first.jpg", 400);
    const QString second = WritePhoto("second.jpg", 200);
    constexpr std::uint64_t firstBytes = 400 * 16 * 3;
    constexpr std::uint64_t secondBytes = 200 * 16 * 3;
    PhotoMemoryLedger& ledger = LedgerCapacity::Ledger();
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "handed over open" : "handed over whole");
        const std::uint64_t heldBefore = ledger.Held();
        ParkedThreads threads;
        PhotoReadAhead reading;
        reading.SetThreadStarter(threads.Starter());
        // The second photo stays open, its rows still decoding, until the test lets it end.
        std::promise<void> secondDecoded;
        const std::shared_future<void> secondEnds = secondDecoded.get_future().share();
        reading.SetOpeningReader([&second, secondEnds](const QString& path, const std::atomic<bool>& cancel,
                                                     const ImageIO::Opened& tell, const PhotoWorkNeed::Of&) {
            boost::shared_ptr<ImageIO> photo = ImageIO::Read(path, cancel, PhotoMemoryLedger::Hold::Passing);
            tell(photo);
            if (path == second)
                secondEnds.wait();
            return photo;
        });
        reading.HandOverOpened(opened);

        reading.Start(first);
        boost::shared_ptr<ImageIO> photo = reading.Take(first);
        ASSERT_TRUE(photo);
        threads.WaitParked(1);
        EXPECT_EQ(ledger.Held(), heldBefore + firstBytes);
        if (opened) {
            // Read while the first photo is still held: it waits for the first one's
            // decoding alone, not for the photo.
            reading.Start(second);
            boost::shared_ptr<ImageIO> next = reading.Take(second);
            ASSERT_TRUE(next);
            photo.reset();
            EXPECT_EQ(ledger.Held(), heldBefore + secondBytes) << "the photo before lives on while the next decodes";
            secondDecoded.set_value();
            threads.WaitParked(2);
            photo = std::move(next);
        } else {
            secondDecoded.set_value();
        }
        photo.reset();
        EXPECT_EQ(ledger.Held(), heldBefore) << "a photo let go by its caller is still counted";
    }
}

// A photo read ahead and not taken gives way to work that would not fit beside it (a layer
// of the photo rendering): the work is granted, and the photo is read again in its turn. A
// photo the caller has taken stays, and the work is refused. Work was refused beside a
// photo read ahead that a second read could have given back.
TEST_F(PhotoReadAheadTest, APhotoReadAheadAndNotTakenGivesWayToWorkThatWouldNotFitBesideIt)
{
    const QString path = WritePhoto("photo.jpg", 400);
    constexpr std::uint64_t photoBytes = 400 * 16 * 3;
    constexpr std::uint64_t roomBytes = 1'000'000;
    // Room for the work alone, not beside the photo.
    constexpr std::uint64_t workBytes = roomBytes - photoBytes / 2;
    PhotoMemoryLedger& ledger = PhotoMemoryLedger::Process();
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "read ahead, not taken");
        const std::uint64_t heldBefore = ledger.Held();
        const RoomForTest room(roomBytes);
        ParkedThreads threads;
        PhotoReadAhead reading;
        reading.SetThreadStarter(threads.Starter());
        // Judged by its picture alone.
        reading.SetWorkNeed([](const QString&) {
            return [](const PhotoWorkNeed::Photo& read) {
                const std::uint64_t bytes = PhotoWorkNeed::PictureBytes(read.width, read.height, read.sampleBytes);
                return MemoryNeed{bytes, bytes};
            };
        });
        reading.Start(path);
        threads.WaitParked(1);
        ASSERT_EQ(ledger.Held(), heldBefore + photoBytes);
        boost::shared_ptr<ImageIO> photo = taken ? reading.Take(path) : nullptr;
        ASSERT_EQ(bool(photo), taken);

        PhotoMemoryLedger::Answer work =
            ledger.Reserve(1, MemoryNeed{workBytes, workBytes}, PhotoMemoryLedger::Hold::Passing, nullptr);

        EXPECT_EQ(work.outcome, taken ? PhotoMemoryLedger::Answer::Outcome::Refused
                                      : PhotoMemoryLedger::Answer::Outcome::Granted);
        work.reservation = PhotoMemoryLedger::Reservation();
        if (!taken) {
            EXPECT_EQ(ledger.Held(), heldBefore);
            EXPECT_FALSE(reading.Take(path)) << "a photo that gave way is read by the caller";
            photo = reading.Read(path);
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->pixels->bounds, IntRect(0, 0, 400, 16));
        }
        EXPECT_EQ(ledger.Held(), heldBefore + photoBytes);
    }
}

TEST_F(PhotoReadAheadTest, AMissingFileIsLeftToTheCaller)
{
    const QString path = folder.filePath("missing.jpg");
    readAhead.Start(path);
    EXPECT_FALSE(readAhead.Take(path));
}

} // namespace

#include "formats/metadata/SrgbIccProfile.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/io/ImageIO.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/syscall.h>
#include <thread>
#include <tiffio.h>
#include <unistd.h>

#include "TestJpeg.h"
#include "support/AddressSpaceLimit.h"
#include "support/EveryOtherPhotoDamaged.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestIccProfiles.h"
#include "support/TestImageFiles.h"
#include "threads/WorkerPool.h"

namespace {

// Stands in for the filter dialog: counts how often the finished pyramid asks it to reload.
// Stands in for the dialog the photos go to.
class ReloadCounter : public QWidget
{
    Q_OBJECT
public:
    int reloads = 0;
public slots:
    void ForceReloadOfImages() { ++reloads; }
};

const PixelLayout rgb{0, 3, false, 1, 1, 3};

// Ids in the order SetUp adds the photos.
enum PhotoId { GradientPhoto = 0, WidePhoto, BrokenPhoto, TruncatedPhoto, PngPhoto, MissingPhoto, BadTagPhoto };

// The photos of one run: two good ones (one with a wide-gamut profile), and bad ones.
class HostImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteTestJpeg(folder.filePath("gradient.jpg"), 640, 480, GradientPixels(640, 480)));
        ASSERT_TRUE(WriteTestJpeg(folder.filePath("wide.jpg"), 32, 24, GradientPixels(32, 24), WideGamutIccProfile()));
        folder.writeFile("broken.jpg", "this is no picture");
        QFile gradient(folder.filePath("gradient.jpg"));
        ASSERT_TRUE(gradient.open(QIODevice::ReadOnly));
        folder.writeFile("truncated.jpg", gradient.read(600));
        folder.writeFile("photo.png", "png");
        // A TIFF (named as a JPEG, which changes nothing) whose rows per strip are 0: libtiff
        // refuses it in words that hold the file's path.
        TestTiffOptions tiff;
        WriteTestTiff(Path("tags.jpg"), tiff);
        folder.writeFile("tags.jpg", WithTiffTagValues(ReadFileBytes(Path("tags.jpg")), TIFFTAG_ROWSPERSTRIP, {0}));
        host.AddFiles({Path("gradient.jpg"), Path("wide.jpg"), Path("broken.jpg"), Path("truncated.jpg"),
                       Path("photo.png"), Path("missing.jpg"), Path("tags.jpg")});
    }

    QString Path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // The messages shown, once the load failures gathered for one have been told.
    QStringList ToldWarnings()
    {
        // None after a while is a result too: the caller compares what it got.
        static_cast<void>(dialogs.WaitForWarnings(1));
        return dialogs.warnings;
    }

    // Waits until the current pyramid has signalled completion at least `count` times.
    bool WaitForPyramid(QSignalSpy& spy, int count)
    {
        while (spy.count() < count)
            if (!spy.wait(10000))
                return false;
        return true;
    }

    SettingsSandbox settings;
    RecordingDialogService dialogs;
    TempFolder folder;
    StandaloneHostAdapter host{[] { return QByteArray(); }};
};



// A progressive photo whose last scans are missing opens without its finest detail: while
// it is the current photo, its note says so (for the preview's caption), never in a box, and
// the next photo has none.
TEST_F(HostImageTest, APhotoMissingItsLastScansOpensWithANoteAndNoBox)
{
    WriteProgressiveJpegWithoutItsLastScan(Path("partial.jpg"), 64, 48);
    host.AddFiles({Path("partial.jpg")});
    const int partial = host.GetImageIds().last();

    ASSERT_TRUE(host.SetCurrentImage(partial, true));
    EXPECT_EQ(host.GetCurrentImageNote(),
              QString("'%1' holds only part of its detail: its last scans are missing.").arg(Path("partial.jpg")));
    EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 64, 48));
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    EXPECT_EQ(host.GetCurrentImageNote(), QString());
    EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(HostImageTest, BrokenPhotosAreDroppedWithTheirMessageAndThePreviousPhotoStays)
{
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    QSignalSpy removed(&host, &StandaloneHostAdapter::FilesRemoved);
    const struct
    {
        int id;
        bool interactive;
        const char* expectedMessageStart;
    } cases[] = {
        // In the user's words: the camera opens JPEG photos only, whatever else its reader knows.
        {BrokenPhoto, true, "'%1' cannot be opened: it is not a JPEG photo, or its start is damaged. Ombrel opens "
                            "JPEG photos (.jpg, .jpeg)."},
        {TruncatedPhoto, false, "'%1' is damaged: the JPEG data ends early"},
        // The photo is named once; the library's words follow as the detail, without it.
        {BadTagPhoto, true, "'%1' is damaged: the TIFF file's header or first directory cannot be read: the file is "
                            "damaged or cut short. The decoder said: \"_TIFFVSetField: Bad value 0 for "
                            "\"RowsPerStrip\" tag\"."},
        // Named as no photo of the camera's kinds, it never reaches a decoder.
        {PngPhoto, true, "Unable to load '%1': Unsupported image format."},
        {MissingPhoto, false, "Unable to load '%1': "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString path = host.GetImageRecord(c.id).fileName;
        dialogs.warnings.clear();
        dialogs.titles.clear();
        host.errorLog.clear();
        removed.clear();
        EXPECT_FALSE(host.SetCurrentImage(c.id, c.interactive));
        ASSERT_EQ(removed.count(), 1);
        EXPECT_EQ(removed.at(0).at(0).value<QList<int>>(), QList<int>({c.id}));
        EXPECT_FALSE(host.GetImageIds().contains(c.id));
        const QString expected = QString::fromUtf8(c.expectedMessageStart).arg(path);
        const QString shown = c.interactive ? ToldWarnings().value(0) : host.errorLog;
        EXPECT_TRUE(shown.startsWith(expected)) << shown.toStdString();
        EXPECT_EQ(shown.count(path), 1) << shown.toStdString();
        if (expected.endsWith(": ")) {
            EXPECT_GT(shown.size(), expected.size() + 1) << "the reason is given";
        }
        if (c.interactive) {
            EXPECT_EQ(dialogs.titles, QStringList({QString()}));
            EXPECT_TRUE(host.errorLog.isEmpty());
        } else {
            EXPECT_TRUE(dialogs.warnings.isEmpty());
            EXPECT_TRUE(host.errorLog.endsWith('\n'));
        }
        EXPECT_EQ(host.GetCurrentImageIndex(), int(GradientPhoto));
        EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 640, 480));
        // The preview's caption: the whole path the current photo was loaded from.
        EXPECT_EQ(host.GetCurrentFileName(), Path("gradient.jpg"));
    }
    // An id that is not in the list is no failure and shows nothing.
    dialogs.warnings.clear();
    EXPECT_FALSE(host.SetCurrentImage(BrokenPhoto, true));
    EXPECT_TRUE(dialogs.warnings.isEmpty());
}

// A folder of files named like photos that are none: the photo the window opens with and
// the strip's pictures all fail to load, each moments after the other. The user is told
// once, in one message that names each of them, not in one box after another.
TEST_F(HostImageTest, PhotosThatFailToLoadTogetherAreToldInOneMessage)
{
    PixelLayout layout;
    EXPECT_FALSE(host.SetCurrentImage(BrokenPhoto, true));
    EXPECT_FALSE(host.LoadFullImage(Path("photo.png"), layout, PngPhoto));
    EXPECT_FALSE(host.LoadFullImage(Path("missing.jpg"), layout, MissingPhoto));

    ASSERT_TRUE(dialogs.WaitForWarnings(1));
    ASSERT_EQ(dialogs.warnings.size(), 1) << dialogs.warnings.join("\n---\n").toStdString();
    const QStringList lines = dialogs.warnings.first().split('\n');
    ASSERT_EQ(lines.size(), 3) << dialogs.warnings.first().toStdString();
    const char* const names[] = {"broken.jpg", "photo.png", "missing.jpg"};
    const char* const starts[] = {"'%1' cannot be opened: ", "Unable to load '%1': ", "Unable to load '%1': "};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].startsWith(QString(starts[i]).arg(Path(names[i])))) << lines[i].toStdString();

    // Told, the list starts again: a later failure has a message of its own. Its message
    // comes after any other the first three could have led to, so it also shows that they
    // were told only once.
    EXPECT_FALSE(host.SetCurrentImage(TruncatedPhoto, true));
    ASSERT_TRUE(dialogs.WaitForWarnings(2));
    EXPECT_TRUE(dialogs.warnings[1].startsWith(QString("'%1' is damaged: ").arg(Path("truncated.jpg"))))
        << dialogs.warnings.join("\n---\n").toStdString();
    EXPECT_FALSE(dialogs.warnings[1].contains('\n'));
}

// The strip reads its pictures on several threads, so damaged photos fail in whatever order
// their reads end. The one message lists them in the order they were given all the same.
TEST_F(HostImageTest, PhotosThatFailTogetherAreListedInTheOrderGiven)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        paths << folder.filePath(QStringLiteral("D%1.jpg").arg(i));
        WriteNotAPhoto(paths.last());
    }
    host.AddFiles(paths);
    const QList<int> ids = host.GetImageIds().mid(host.GetImageIds().size() - paths.size());
    // The photo shown first, then the strip's reads as they happened to end.
    EXPECT_FALSE(host.SetCurrentImage(ids.at(0), true));
    PixelLayout layout;
    for (const int i : {3, 1, 2, 4, 9, 5, 8, 6, 7})
        EXPECT_FALSE(host.LoadFullImage(paths.at(i), layout, ids.at(i)));

    ASSERT_TRUE(dialogs.WaitForWarnings(1));
    ASSERT_EQ(dialogs.warnings.size(), 1) << dialogs.warnings.join("\n---\n").toStdString();
    EXPECT_EQ(NamesInTheOrderTold(dialogs.warnings.first(), paths),
              "D0.jpg D1.jpg D2.jpg D3.jpg D4.jpg D5.jpg D6.jpg D7.jpg D8.jpg D9.jpg")
        << dialogs.warnings.first().toStdString();
}

// Ten photos with names as long as a name can be that fail to load together: the one
// message that names them all fits the smallest screen, its button on it.
TEST_F(HostImageTest, TheMessageNamingTenLongNamesFitsTheSmallestScreen)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        paths << folder.filePath(QString::number(10 + i) + QString(234, 'n') + ".jpg");
        WriteNotAPhoto(paths.last());
    }
    host.AddFiles(paths);
    dialogs.showRealBoxes = true;
    PixelLayout layout;
    const QList<int> ids = host.GetImageIds().mid(host.GetImageIds().size() - paths.size());
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_FALSE(host.LoadFullImage(paths.at(i), layout, ids.at(i)));

    ASSERT_TRUE(dialogs.WaitForWarnings(1));
    ASSERT_EQ(dialogs.realBoxes.size(), 1);
    for (const QString& path : paths) {
        EXPECT_TRUE(dialogs.warnings.first().contains(path)) << "every photo is named";
    }
    const ShownModal& box = dialogs.realBoxes.first();
    EXPECT_TRUE(box.FitsTheSmallestScreen()) << box.size.width() << " × " << box.size.height();
}

// The message about photos that failed to load shows over the window they were shown in,
// not centred on the screen, where it would seem to belong to nothing.
TEST_F(HostImageTest, LoadFailuresAreToldOverTheWindowThePhotosWentTo)
{
    ReloadCounter dialog;
    ASSERT_TRUE(host.ConnectPyramidCompleted(&dialog));
    EXPECT_FALSE(host.SetCurrentImage(BrokenPhoto, true));
    ASSERT_TRUE(dialogs.WaitForWarnings(1));
    EXPECT_EQ(dialogs.warningParents, QList<QWidget*>({&dialog}));
}

// Pixel bombs of a few megabytes declaring 1600 megapixels, one a TIFF under a JPEG's name:
// refused from their header with a message that gives the size and the limit, without the
// memory they declare, and the photo shown before stays.
TEST_F(HostImageTest, PhotosAboveTheLimitAreRefusedBeforeTheirMemoryIsAskedFor)
{
    WritePixelBombJpeg(Path("bomb.jpg"), 40000, 40000);
    WritePixelBombTiff(Path("tiff-bomb.jpg"), 40000, 40000);
    host.AddFiles({Path("bomb.jpg"), Path("tiff-bomb.jpg")});
    const QList<int> bombs = host.GetImageIds().mid(host.GetImageIds().size() - 2);
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    const AddressSpaceLimit limit(256u << 20);
    for (const int id : bombs) {
        const QString path = host.GetImageRecord(id).fileName;
        SCOPED_TRACE(path.toStdString());
        dialogs.warnings.clear();
        EXPECT_FALSE(host.SetCurrentImage(id, true));
        EXPECT_EQ(ToldWarnings(), QStringList(QString("Unable to load '%1': The photo is 40000 x 40000 pixels "
                                                      "(1600 megapixels); photos of up to 500 megapixels are "
                                                      "opened.")
                                                  .arg(path)));
        EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 640, 480));
    }
}

TEST_F(HostImageTest, ScaledPixelsWhileThePyramidBuildsAndAfterItCompleted)
{
    ReloadCounter dialog;
    ASSERT_TRUE(host.ConnectPyramidCompleted(&dialog));
    ASSERT_TRUE(host.ConnectPyramidCompleted(&dialog));
    QSignalSpy completed(&host.Pyramid(), &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    EXPECT_EQ(host.GetBytesPerChannel(), 1);
    EXPECT_EQ(host.GetPixelLayout(nullptr), rgb);

    // The reference: the whole photo reduced directly.
    Image<unsigned char> photo(rgb, IntRect(0, 0, 640, 480));
    {
        PixelLayout layout;
        const boost::shared_ptr<BVImageBuffer> pixels = host.LoadFullImage(Path("gradient.jpg"), layout, GradientPhoto);
        ASSERT_TRUE(pixels);
        photo.CopyFrom(Image<unsigned char>(layout, *pixels), photo.Bounds());
    }
    Image<unsigned char> reference(rgb, IntRect(0, 0, 160, 120));
    ImageResize::ResizeImage(reference, photo, photo.Bounds(), reference.Bounds(), ResizeMethod::Tent);

    // A tile of the right half of a 160 x 120 preview, read now and once the pyramid is done.
    auto readTile = [&](int mode) {
        boost::shared_ptr<Image<unsigned char>> tile(new Image<unsigned char>(rgb, IntRect(80, 0, 160, 120)));
        EXPECT_EQ(host.GetScaledImage(*tile, IntPoint(160, 120), mode), BVResult(BVResult::Success));
        return tile;
    };
    auto expectNearReference = [&](const Image<unsigned char>& tile, int tolerance) {
        int worst = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 80; x < 160; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(tile.PixelAddress(x, y)[c]) - int(reference.PixelAddress(x, y)[c])));
        EXPECT_LE(worst, tolerance);
    };
    const auto during = readTile(1);
    expectNearReference(*during, 4);

    ASSERT_TRUE(WaitForPyramid(completed, 1));
    EXPECT_EQ(dialog.reloads, 2);
    EXPECT_EQ(host.Pyramid().currentLevel, 4);
    expectNearReference(*readTile(1), 4);
    expectNearReference(*readTile(2), 8);

    // Unknown modes and empty destinations change nothing.
    Image<unsigned char> untouched(rgb, IntRect(0, 0, 4, 4));
    std::memset(untouched.Data(), 42, size_t(untouched.buffer.rowBytes) * 4);
    EXPECT_EQ(host.GetScaledImage(untouched, IntPoint(160, 120), 7), BVResult(BVResult::Success));
    EXPECT_EQ(*untouched.PixelAddress(3, 3), 42);
}

TEST_F(HostImageTest, DestroyingThePyramidMidBuildStopsIt)
{
    QSignalSpy completed(&host.Pyramid(), &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    host.DestroyImagePyramid();
    EXPECT_FALSE(host.Pyramid().IsRunning());
    EXPECT_EQ(host.Pyramid().currentLevel, 0);
    EXPECT_TRUE(host.Pyramid().levels.empty());
    // The preview still gets pixels, from the photo itself.
    Image<unsigned char> tile(rgb, IntRect(0, 0, 64, 48));
    EXPECT_EQ(host.GetScaledImage(tile, IntPoint(64, 48), 1), BVResult(BVResult::Success));

    // A non-interactive load leaves no pyramid; the next interactive one builds it again.
    const int before = completed.count();
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, false));
    EXPECT_EQ(host.Pyramid().currentLevel, 0);
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    ASSERT_TRUE(WaitForPyramid(completed, before + 1));
}

// Whether the given thread of this process sleeps: waits on a lock, a condition or a semaphore.
bool ThreadSleeps(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The state follows the command name, which stands in parentheses and may hold any byte.
    const QByteArray fields = stat.readAll();
    const int nameEnd = fields.lastIndexOf(')');
    return nameEnd >= 0 && fields.mid(nameEnd + 2, 1) == "S";
}

TEST_F(HostImageTest, AClickWhileTheLastPyramidStopsCannotMixOnePhotosIdWithAnothersPixels)
{
    // Hold the only worker, so that the gradient's first level is still queued when
    // the same photo is loaded again and its pyramid must be stopped; a click on another
    // photo is already waiting in the event queue. Whichever photo ends current, its id
    // and its pixels must belong together: the batch saves the current pixels over the
    // file its id names.
    WorkerPool& pool = WorkerPool::Shared();
    const int threads = pool.Threads();
    pool.SetThreads(1);
    QSemaphore gate;
    const WorkersRun held = pool.Start(1, [&gate](int) { gate.acquire(); });
    // No assertion may leave before the gate opens and the pool is restored.
    EXPECT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    EXPECT_TRUE(host.Pyramid().IsRunning());
    std::atomic<bool> clicked{false};
    QTimer::singleShot(0, &host, [this, &clicked] {
        clicked = true;
        host.SetCurrentImage(WidePhoto, true);
    });
    // The gate opens once this thread blocks, in the stop's wait for the queued level: the
    // wait then really waits, with the click in the queue. A stop that handles events takes
    // the click instead, and the gate opens then.
    const pid_t guiThread = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread opener([&gate, &clicked, guiThread] {
        while (!clicked && !ThreadSleeps(guiThread))
            std::this_thread::yield();
        gate.release();
    });
    EXPECT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    opener.join();
    pool.WaitForIdle();
    pool.SetThreads(threads);
    QCoreApplication::processEvents();
    pool.WaitForIdle();
    QCoreApplication::processEvents();

    const struct
    {
        int id;
        IntRect bounds;
    } photos[] = {{GradientPhoto, {0, 0, 640, 480}}, {WidePhoto, {0, 0, 32, 24}}};
    for (const auto& photo : photos)
        if (host.GetCurrentImageIndex() == photo.id) {
            EXPECT_EQ(host.GetImageRect(), photo.bounds) << "current id " << photo.id;
            EXPECT_EQ(host.GetCurrentFileName(), host.GetImageRecord(photo.id).fileName);
        }
}

TEST_F(HostImageTest, SixteenBitPhotosGetAnEightBitCopyForThePreview)
{
    TestTiffOptions tiff;
    tiff.width = 200;
    tiff.height = 150;
    tiff.bitsPerSample = 16;
    tiff.rowsPerStrip = 16;
    WriteTestTiff(folder.filePath("deep.tif"), tiff);
    host.AddFiles({Path("deep.tif")});
    const int id = host.GetImageIds().last();
    QSignalSpy completed(&host.Pyramid(), &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(id, true));
    EXPECT_EQ(host.GetBytesPerChannel(), 2);

    PixelLayout layout;
    const boost::shared_ptr<BVImageBuffer> deep = host.LoadFullImage(Path("deep.tif"), layout, id);
    ASSERT_TRUE(deep);
    ASSERT_FALSE(host.Pyramid().levels.empty());
    const Image<unsigned char>& level0 = *host.Pyramid().levels[0];
    EXPECT_EQ(level0.Bounds(), IntRect(0, 0, 200, 150));
    EXPECT_EQ(level0.buffer.bytesPerChannel, 1);
    int mismatches = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            for (int c = 0; c < 3; ++c) {
                const unsigned sample = reinterpret_cast<const unsigned short*>(deep->PixelAddress(x, y))[c];
                mismatches += level0.PixelAddress(x, y)[c] != ((sample * 255 + 16384) >> 15);
            }
    EXPECT_EQ(mismatches, 0);
    ASSERT_TRUE(WaitForPyramid(completed, 1));
    Image<unsigned char> tile(rgb, IntRect(0, 0, 50, 38));
    EXPECT_EQ(host.GetScaledImage(tile, IntPoint(50, 38), 1), BVResult(BVResult::Success));
}

TEST_F(HostImageTest, DeletingTheHostMidBuildWaitsForTheRunningLevel)
{
    // Level 0 views the photo's pixels, which the host releases before its pyramid.
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<StandaloneHostAdapter> other(new StandaloneHostAdapter([] { return QByteArray(); }));
        other->AddFiles({Path("gradient.jpg")});
        ASSERT_TRUE(other->SetCurrentImage(0, true));
        other.reset();
    }
}

TEST_F(HostImageTest, SourcePixelsScaledPixelsAndOutputPixels)
{
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, false));
    PixelLayout layout;
    const boost::shared_ptr<BVImageBuffer> loaded = host.LoadFullImage(Path("gradient.jpg"), layout, GradientPhoto);
    ASSERT_TRUE(loaded);
    const BVImageBuffer& photo = *loaded;

    // A buffer half outside the photo: only the inside half is written.
    BVImageBuffer halfOutside(600, 10, 680, 20, 1, 3);
    std::memset(halfOutside.data, 7, size_t(halfOutside.rowBytes) * 10);
    EXPECT_EQ(host.ReadSourcePixels(halfOutside), BVResult(BVResult::Success));
    EXPECT_EQ(std::memcmp(halfOutside.PixelAddress(600, 15), photo.PixelAddress(600, 15), 40 * 3), 0);
    EXPECT_EQ(*halfOutside.PixelAddress(640, 15), 7);
    EXPECT_EQ(*halfOutside.PixelAddress(679, 19), 7);

    // Scaled to the photo's own size: the exact pixels.
    BVImageBuffer same(100, 100, 140, 120, 1, 3);
    EXPECT_EQ(host.ReadScaledPixels(same, IntPoint(640, 480)), BVResult(BVResult::Success));
    for (int y = 100; y < 120; ++y)
        EXPECT_EQ(std::memcmp(same.PixelAddress(100, y), photo.PixelAddress(100, y), 40 * 3), 0) << y;

    // Output tiles, in any order, overlapping: the later one wins where they meet.
    BVImageBuffer first(0, 0, 100, 50, 1, 3);
    BVImageBuffer second(50, 0, 150, 50, 1, 3);
    std::memset(first.data, 11, size_t(first.rowBytes) * 50);
    std::memset(second.data, 22, size_t(second.rowBytes) * 50);
    EXPECT_EQ(host.WriteOutputPixels(first), BVResult(BVResult::Success));
    EXPECT_EQ(host.WriteOutputPixels(second), BVResult(BVResult::Success));
    const boost::shared_ptr<BVImageBuffer> output = host.CurrentImageIO()->outputPixels;
    ASSERT_TRUE(output);
    EXPECT_EQ(output->bounds, IntRect(0, 0, 640, 480));
    EXPECT_EQ(output->bytesPerChannel, 1);
    EXPECT_EQ(output->channels, 3);
    EXPECT_EQ(output->rowBytes, 1920);
    EXPECT_EQ(*output->PixelAddress(0, 0), 11);
    EXPECT_EQ(*output->PixelAddress(49, 49), 11);
    EXPECT_EQ(*output->PixelAddress(50, 0), 22);
    EXPECT_EQ(*output->PixelAddress(149, 49), 22);
}

TEST_F(HostImageTest, SelectionMasksAreWhollySelected)
{
    const struct
    {
        const char* name;
        int bytesPerChannel;
        IntRect bounds;
        BVResult result;
        int expected; // -1: untouched
    } cases[] = {
        {"8-bit 4 x 3", 1, {0, 0, 4, 3}, BVResult::Success, 255},
        {"16-bit 4 x 3", 2, {0, 0, 4, 3}, BVResult::Success, 32768},
        {"one row", 1, {5, 5, 9, 6}, BVResult::Success, 255},
        {"float", 4, {0, 0, 4, 3}, BVResult::Failed, -1},
        {"empty", 1, {0, 0, 0, 3}, BVResult::Success, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BVImageBuffer mask(c.bounds.left, c.bounds.top, c.bounds.left + 4, c.bounds.top + 3, c.bytesPerChannel, 1);
        std::memset(mask.data, 0x5A, size_t(mask.rowBytes) * 3);
        mask.bounds = c.bounds;
        EXPECT_EQ(host.GetSelectionMask(IntRect(0, 0, 1, 1), mask), c.result);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const unsigned char* sample = mask.data + y * mask.rowBytes + x * c.bytesPerChannel;
                const bool inside = y < c.bounds.Height() && x < c.bounds.Width();
                int value = c.bytesPerChannel == 2 ? *reinterpret_cast<const unsigned short*>(sample) : *sample;
                if (c.expected >= 0 && inside)
                    EXPECT_EQ(value, c.expected) << x << "," << y;
                else
                    EXPECT_EQ(*sample, 0x5A) << x << "," << y;
            }
    }
}

TEST_F(HostImageTest, FullImagesLoadWithoutChangingTheCurrentOne)
{
    ASSERT_TRUE(host.SetCurrentImage(WidePhoto, false));
    QSignalSpy removed(&host, &StandaloneHostAdapter::FilesRemoved);
    PixelLayout layout;
    const boost::shared_ptr<BVImageBuffer> gradient = host.LoadFullImage(Path("gradient.jpg"), layout, GradientPhoto);
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->bounds, IntRect(0, 0, 640, 480));
    EXPECT_EQ(layout, rgb);
    EXPECT_EQ(host.GetCurrentImageIndex(), int(WidePhoto));
    EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 32, 24));

    // An id that left the list: nothing, silently.
    EXPECT_FALSE(host.LoadFullImage(Path("gradient.jpg"), layout, 40));
    EXPECT_TRUE(dialogs.warnings.isEmpty());

    // A file that vanished: dropped, with its message.
    EXPECT_FALSE(host.LoadFullImage(Path("missing.jpg"), layout, MissingPhoto));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QList<int>>(), QList<int>({int(MissingPhoto)}));
    ASSERT_EQ(ToldWarnings().size(), 1);
    EXPECT_TRUE(dialogs.warnings[0].startsWith(QString("Unable to load '%1'").arg(Path("missing.jpg"))));
}

TEST_F(HostImageTest, LoadingTheNextPhotoStopsPastTheEnd)
{
    host.RemoveImages({BrokenPhoto, TruncatedPhoto, PngPhoto, MissingPhoto});
    host.AddFiles({Path("gradient.jpg")}); // id 6
    host.RemoveImages({6});
    ASSERT_EQ(host.GetImageIds(), QList<int>({0, 1}));
    ASSERT_TRUE(host.SetCurrentImage(0, false));
    EXPECT_TRUE(host.LoadNextImage(false));
    EXPECT_EQ(host.GetCurrentImageIndex(), 1);
    EXPECT_FALSE(host.LoadNextImage(false)); // id 2 is gone
    EXPECT_EQ(host.GetCurrentImageIndex(), 2);
    EXPECT_FALSE(host.LoadNextImage(false)); // past the count
    EXPECT_EQ(host.GetCurrentImageIndex(), 2);
    EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 32, 24));
}

TEST_F(HostImageTest, EmbeddedProfileIsConvertedForAnSrgbDisplay)
{
    ASSERT_TRUE(host.SetCurrentImage(WidePhoto, true));
    // A preview tile of the photo's own pixels, and its copy to compare against.
    PixelLayout layout;
    const boost::shared_ptr<BVImageBuffer> pixels = host.LoadFullImage(Path("wide.jpg"), layout, WidePhoto);
    ASSERT_TRUE(pixels);
    Image<unsigned char> tile(rgb, IntRect(0, 0, 32, 24));
    tile.CopyFrom(Image<unsigned char>(layout, *pixels), tile.Bounds());
    std::vector<unsigned char> packed;
    for (int y = 0; y < 24; ++y)
        packed.insert(packed.end(), tile.PixelAddress(0, y), tile.PixelAddress(0, y) + 32 * 3);
    const std::vector<unsigned char> expected = ReferenceRgbConversion(WideGamutIccProfile(), SrgbIccProfile(), packed);
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected, packed);

    host.ApplyDisplayColorManagement(tile, nullptr);
    std::vector<unsigned char> corrected;
    for (int y = 0; y < 24; ++y)
        corrected.insert(corrected.end(), tile.PixelAddress(0, y), tile.PixelAddress(0, y) + 32 * 3);
    EXPECT_EQ(corrected, expected);

    // A photo without a profile on an sRGB display is left exactly as it is.
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, false));
    Image<unsigned char> plain(rgb, IntRect(0, 0, 32, 24));
    plain.CopyFrom(Image<unsigned char>(layout, *pixels), plain.Bounds());
    host.ApplyDisplayColorManagement(plain, nullptr);
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(std::memcmp(plain.PixelAddress(0, y), &packed[size_t(y) * 96], 96), 0) << y;
}

} // namespace

#include "StandaloneHostAdapterImageTest.moc"

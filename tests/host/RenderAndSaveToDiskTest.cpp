#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <tiffio.h>

#include "filters/CreateFilter.h"
#include "filters/Filter.h"
#include "formats/xmp/XmpPacket.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "memory/PhotoMemoryBudget.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "output/render/RenderFullSize.h"
#include "output/render/RenderWorkNeed.h"
#include "support/BusyFilmParameters.h"
#include "support/CreatorToolSandbox.h"
#include "support/LedgerCapacity.h"
#include "support/ReadFailure.h"
#include "support/RunawayTimeLimit.h"
#include "support/ScopedHome.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/RowProgress.h"

namespace {

// A delegate that renders at a chosen size, cancels from a chosen photo on, and records
// what the batch asked of it.
class RecordingDelegate : public RenderAndSaveToDiskDelegate
{
public:
    RecordingDelegate(const QString& folder, int outputSize, int cancelFrom = -1, bool begin = true,
                      const QString& suffix = "_film")
        : RenderAndSaveToDiskDelegate(nullptr, folder, suffix), outputSize(outputSize), cancelFrom(cancelFrom),
          begin(begin)
    {
    }

    bool IsAborted() override { return cancelNow || (cancelFrom >= 0 && currentIndex >= cancelFrom); }
    void SetProgress(double fraction) override
    {
        if (onProgress)
            onProgress(currentIndex);
        cancelNow = cancelNow || fraction >= cancelAtProgress;
        RenderAndSaveToDiskDelegate::SetProgress(fraction);
    }
    bool BeginRendering(const QStringList& files) override
    {
        calls << QString("begin %1").arg(files.size());
        RenderAndSaveToDiskDelegate::BeginRendering(files);
        if (onBegun)
            onBegun();
        return begin;
    }
    void BeginFile(int index, const QString& path, const ParameterMap& parameters) override
    {
        calls << QString("file %1").arg(index);
        RenderAndSaveToDiskDelegate::BeginFile(index, path, parameters);
        if (onBeginFile)
            onBeginFile(index);
    }
    int GetOutputSize() override { return outputSize; }
    SaveOutcome SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                          QString& messages) override
    {
        calls << QString("save %1 %2").arg(currentIndex).arg(result.Code());
        this->rendered << boost::weak_ptr<BVImageBuffer>(rendered);
        return RenderAndSaveToDiskDelegate::SaveImage(rendered, result, messages);
    }
    void EndRendering(QString& messages) override
    {
        calls << "end";
        endMessages = messages;
        filesAtEnd = QDir(outputFolder).entryList(QDir::Files | QDir::Hidden);
        writtenAtEnd = WrittenCount();
    }

    // Each photo written while the next one renders, as the save dialog has it.
    void WriteBehind(bool on) { writeBehind = on; }
    // The photos from now on render into folder, as each upload's does into one of its own.
    void RenderInto(const QString& folder) { outputFolder = folder; }

    QStringList calls;
    QString endMessages;
    // Runs as each photo begins (tests: posts an event for the photo's load).
    std::function<void(int)> onBeginFile;
    // Runs as a render tells its progress, with the place of its photo.
    std::function<void(int)> onProgress;
    // The pixels each photo was rendered into, in the order saved.
    QList<boost::weak_ptr<BVImageBuffer>> rendered;
    // Runs once the batch's outputs are planned and judged (tests: the folder vanishes).
    std::function<void()> onBegun;
    // Set to cancel from now on, as the dialog's Cancel does.
    bool cancelNow = false;
    // Cancels once a render tells this much progress.
    double cancelAtProgress = 2.0;
    // The output folder's files and the count of written ones when the batch ended.
    QStringList filesAtEnd;
    int writtenAtEnd = -1;

private:
    int outputSize;
    int cancelFrom;
    bool begin;
};

QByteArray Checksum(const QString& path)
{
    return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256);
}

// The pixel size and sample width of an image file as the program reads it.
struct FileImage {
    int width = 0;
    int height = 0;
    int bytesPerChannel = 0;
};

FileImage ReadImage(const QString& path)
{
    ImageIO file;
    file.Load(path);
    return {file.pixels->bounds.Width(), file.pixels->bounds.Height(), file.pixels->bytesPerChannel};
}

class RenderAndSaveToDiskTest : public ::testing::Test
{
protected:
    // Adds the photos to the host, each to be rendered with the busy setting.
    QList<int> AddPhotos(const QStringList& paths)
    {
        const QList<int> before = host.GetImageIds();
        host.AddFiles(paths);
        QList<int> added;
        for (int id : host.GetImageIds())
            if (!before.contains(id))
                added << id;
        ParameterMap defaults;
        CreateFilter(OmbrelFilterType)->GetDefaultParameters(defaults);
        for (int id : added)
            host.SetImageParameters(id, BusyFilmParameters(defaults));
        return added;
    }

    // Writes a test JPEG of that size under each name among the inputs; their paths.
    QStringList WritePhotos(const QStringList& names, int width, int height)
    {
        QStringList paths;
        for (const QString& name : names) {
            TestJpegOptions options;
            options.width = width;
            options.height = height;
            WriteTestJpeg(InputPath(name), options);
            paths << InputPath(name);
        }
        return paths;
    }

    // Starts a batch of the photos at paths (a 64-pixel-wide test photo written at the
    // first) on delegate and loads the first one, as the batch loop does.
    boost::shared_ptr<BVImageBuffer> LoadFirstPhoto(RenderAndSaveToDiskDelegate& delegate, const QStringList& paths,
                                                    QString& messages)
    {
        TestJpegOptions options;
        options.width = 64;
        WriteTestJpeg(paths.first(), options);
        delegate.SetHost(&host);
        delegate.BeginRendering(paths);
        return LoadPhoto(delegate, 0, paths.first(), messages);
    }

    static boost::shared_ptr<BVImageBuffer> LoadPhoto(RenderAndSaveToDiskDelegate& delegate, int index,
                                                      const QString& path, QString& messages)
    {
        boost::shared_ptr<BVImageBuffer> pixels;
        PixelLayout layout{PixelLayout::AnyColourModel, 0, false, 1, 1, 0};
        IntRect filterRect, imageRect, inputBoundsRect;
        delegate.BeginFile(index, path, ParameterMap());
        delegate.LoadImage(pixels, messages, layout, filterRect, imageRect, inputBoundsRect);
        return pixels;
    }

    // A rendered 32 x 16 picture of one grey.
    static boost::shared_ptr<BVImageBuffer> RenderedGrey(unsigned char grey)
    {
        auto rendered = boost::make_shared<BVImageBuffer>(0, 0, 32, 16, 1, 3);
        for (int y = 0; y < 16; ++y)
            std::memset(rendered->PixelAddress(0, y), grey, 32 * 3);
        return rendered;
    }

    QString InputPath(const QString& name) const { return inputs.filePath(name); }
    QString OutputPath(const QString& name) const { return outputs.filePath(name); }
    QStringList OutputNames() const { return QDir(outputs.path()).entryList(QDir::Files | QDir::Hidden); }

    SettingsSandbox settings;
    CreatorToolSandbox creatorTool;
    TempFolder inputs;
    TempFolder outputs;
    StandaloneHostAdapter host;
};

TEST_F(RenderAndSaveToDiskTest, AFolderOfPhotosIsRenderedIntoTheOutputFolder)
{
    TestJpegOptions landscape;
    landscape.width = 800;
    landscape.height = 600;
    WriteTestJpeg(InputPath("landscape.jpg"), landscape);
    TestTiffOptions deep;
    deep.width = 700;
    deep.height = 500;
    deep.bitsPerSample = 16;
    deep.compression = 5;
    WriteTestTiff(InputPath("deep.tif"), deep);
    inputs.writeFile("broken.jpg", "this is no picture");
    // Stored lying on its side, to be shown turned a quarter clockwise.
    TestJpegOptions portrait;
    portrait.width = 480;
    portrait.height = 320;
    WriteTestJpeg(InputPath("portrait.jpg"), portrait);
    WriteTestOrientation(InputPath("portrait.jpg"), 6);
    const QStringList names = {"landscape.jpg", "deep.tif", "broken.jpg", "portrait.jpg"};
    QMap<QString, QByteArray> checksums;
    QStringList paths;
    for (const QString& name : names) {
        paths << InputPath(name);
        checksums[name] = Checksum(InputPath(name));
    }
    QString brokenReason;
    try {
        ImageIO().Load(InputPath("broken.jpg"));
    } catch (const ImageIOException& e) {
        brokenReason = e.Message();
    }
    ASSERT_FALSE(brokenReason.isEmpty());
    const QList<int> ids = AddPhotos(paths);

    const struct {
        int outputSize;
        FileImage landscape, deep, portrait;
    } cases[] = {
        {0, {800, 600, 1}, {700, 500, 2}, {320, 480, 1}},
        // 500 x 640 / 700 = 457.1: sizes round to the nearest pixel; smaller photos stay.
        {640, {640, 480, 1}, {640, 457, 2}, {320, 480, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "output size " << c.outputSize);
        RecordingDelegate delegate(outputs.path(), c.outputSize);

        EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType), BVResult::Success);

        EXPECT_EQ(delegate.endMessages, QString("Unable to load '%1': %2\n").arg(InputPath("broken.jpg"), brokenReason));
        EXPECT_EQ(OutputNames(), QStringList({"deep_film.tif", "landscape_film.jpg", "portrait_film.jpg"}));
        const struct {
            const char* name;
            FileImage expected;
        } outputsWritten[] = {
            {"landscape_film.jpg", c.landscape}, {"deep_film.tif", c.deep}, {"portrait_film.jpg", c.portrait}};
        for (const auto& output : outputsWritten) {
            const FileImage read = ReadImage(OutputPath(output.name));
            EXPECT_EQ(read.width, output.expected.width) << output.name;
            EXPECT_EQ(read.height, output.expected.height) << output.name;
            EXPECT_EQ(read.bytesPerChannel, output.expected.bytesPerChannel) << output.name;
            EXPECT_EQ(ReadTestXmpProperty(OutputPath(output.name), XmpPacket::BasicNamespace, "CreatorTool"),
                      QByteArray("Caskel Ombrel"))
                << output.name;
        }
        // The turned photo is stored upright.
        EXPECT_EQ(ReadTestXmpProperty(OutputPath("portrait_film.jpg"), XmpPacket::TiffNamespace, "Orientation"),
                  QByteArray("1"));
    }
    for (const QString& name : names)
        EXPECT_EQ(Checksum(InputPath(name)), checksums[name]) << name.toStdString() << " changed";
}

// Taller than two rows of render tiles, so that a photo's first tiles render before a
// decoding that fails three quarters down fails.
constexpr int TallWidth = 96;
constexpr int TallHeight = 2400;

// A JPEG whose data ends three quarters of the way through.
void WriteCutJpeg(const TempFolder& folder, const QString& path)
{
    TestJpegOptions tall;
    tall.width = TallWidth;
    tall.height = TallHeight;
    WriteTestJpeg(folder.filePath("whole.jpg"), tall);
    const QByteArray bytes = ReadFileBytes(folder.filePath("whole.jpg"));
    folder.writeFile(QFileInfo(path).fileName(), bytes.left(bytes.size() * 3 / 4));
}

// A Deflate-compressed TIFF whose strip three quarters down is damaged.
void WriteTiffDamagedPartWay(const TempFolder&, const QString& path)
{
    TestTiffOptions tall;
    tall.width = TallWidth;
    tall.height = TallHeight;
    tall.compression = COMPRESSION_ADOBE_DEFLATE;
    tall.rowsPerStrip = 16;
    WriteTestTiffDamagedPartWay(path, tall, 0.75);
}

// A photo whose data ends or is damaged part way down its rows is rendered while it
// decodes, and fails where its rows run out: the batch tells it in the words a read of it
// gives, writes no file for it (not even one begun as its rows rendered) and goes on with
// the next photo.
TEST_F(RenderAndSaveToDiskTest, APhotoWhoseDataEndsPartWayFailsInTheReadsWordsAndLeavesNoFile)
{
    const struct {
        const char* name;
        void (*write)(const TempFolder& folder, const QString& path);
        // The photo after it, rendered whole.
        const char* next;
    } photos[] = {
        {"cut.jpg", WriteCutJpeg, "next.jpg"},
        {"damaged.tif", WriteTiffDamagedPartWay, "after.jpg"},
    };
    for (const auto& photo : photos) {
        SCOPED_TRACE(photo.name);
        const QString path = InputPath(photo.name);
        photo.write(inputs, path);
        const QString reason = ReadFailure(path);
        ASSERT_FALSE(reason.isEmpty()) << "the damaged photo reads whole";
        WritePhotos({photo.next}, 64, 48);
        const QString written = QFileInfo(photo.next).completeBaseName() + "_film.jpg";
        const QList<int> ids = AddPhotos({path, InputPath(photo.next)});
        for (const bool behind : {false, true}) {
            SCOPED_TRACE(behind ? "written behind" : "written in turn");
            RecordingDelegate delegate(outputs.path(), 0);
            delegate.WriteBehind(behind);

            RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType);

            EXPECT_TRUE(delegate.calls.contains("save 0 -1")) << "the photo failed before it began to render";
            EXPECT_EQ(delegate.endMessages, QString("Unable to load '%1': %2\n").arg(path, reason));
            EXPECT_EQ(OutputNames(), QStringList{written});
            QFile::remove(OutputPath(written));
        }
    }
}

// A progressive photo whose last scans are missing opens without its finest detail: the
// batch saves it and tells so in its line, as it tells of metadata left out.
TEST_F(RenderAndSaveToDiskTest, APhotoMissingItsLastScansIsSavedWithALineThatSaysSo)
{
    const QString path = InputPath("partial.jpg");
    WriteProgressiveJpegWithoutItsLastScan(path, 64, 48);
    RecordingDelegate delegate(outputs.path(), 0);

    RenderAndSaveToDisk(&host, &delegate, AddPhotos({path}), OmbrelFilterType);

    EXPECT_EQ(delegate.endMessages.toStdString(),
              QString("'%1' holds only part of its detail: its last scans are missing.\n").arg(path).toStdString());
    EXPECT_EQ(OutputNames(), QStringList{"partial_film.jpg"});
}

// A photo written as it renders whose write failed for a reason of its own (its folder
// went) before its render failed too tells both, in the order they happened: why its file
// could not be written, and why the photo could not be made. A write that ended only
// because the render ended without its rows adds no line, and a cancelled photo none.
TEST_F(RenderAndSaveToDiskTest, AWriteThatFailedBeforeItsRenderTellsItsOwnReasonBesideTheRenders)
{
    const QString photo = WritePhotos({"photo.jpg"}, 96, 64).first();
    const QList<int> ids = AddPhotos({photo});
    const QString vanishing = outputs.filePath("vanishing");
    const QString unsaved = "Unable to save '" + vanishing + "/photo_film.jpg': The folder '" + vanishing
                            + "' does not exist.\n";
    const QString unloaded = "Unable to load '" + photo + "': The data ends early.\n";
    const struct {
        const char* name;
        bool folderGoes;
        // The photo's decoding ends once its write has ended, else before the write begins.
        bool decodingEndsAfterTheWrite;
        // It ends cancelled, else failed.
        bool cancelled;
        QString lines;
    } cases[] = {
        {"the write failed first", true, true, false, unsaved + unloaded},
        {"the write waited for rows that never came", false, false, false, unloaded},
        {"the write failed first, then the user cancelled", true, true, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate(c.folderGoes ? vanishing : outputs.path(), 0);
        delegate.WriteBehind(true);
        if (c.folderGoes) {
            QDir().mkpath(vanishing);
            delegate.onBegun = [&vanishing] { QDir(vanishing).removeRecursively(); };
        }
        // Read whole, the photo has its rows told as a decoder the test drives would.
        const auto decoding = std::make_shared<RowProgress>(64);
        delegate.SetPhotoReader([decoding](const QString& path, const std::atomic<bool>& cancel) {
            boost::shared_ptr<ImageIO> read = ImageIO::Read(path, cancel);
            read->decodedRows = decoding;
            return read;
        });
        const auto endDecoding = [decoding, cancelled = c.cancelled] {
            if (cancelled)
                decoding->Cancel();
            else
                decoding->Fail("The data ends early.");
        };
        delegate.SetWriteThreadStarter([endDecoding, after = c.decodingEndsAfterTheWrite](std::function<void()> body) {
            std::thread([endDecoding, after, body = std::move(body)] {
                if (!after)
                    endDecoding();
                body();
                if (after)
                    endDecoding();
            }).detach();
        });

        RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType);

        EXPECT_EQ(delegate.endMessages.toStdString(), c.lines.toStdString());
        EXPECT_EQ(delegate.writtenAtEnd, 0);
        EXPECT_EQ(OutputNames(), QStringList());
    }
}

TEST_F(RenderAndSaveToDiskTest, ACancelEndsTheBatchAfterTheRunningPhoto)
{
    // Several render tiles per photo, so that the cancel is seen between two of them.
    settings.Set("Favor Speed Factor", 0);
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        TestJpegOptions options;
        options.width = 3200;
        options.height = 600;
        WriteTestJpeg(InputPath(QString("photo%1.jpg").arg(i)), options);
        paths << InputPath(QString("photo%1.jpg").arg(i));
    }
    const QList<int> ids = AddPhotos(paths);
    RecordingDelegate delegate(outputs.path(), 0, 1);

    EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType), BVResult::Aborted);

    EXPECT_EQ(delegate.calls, QStringList({"begin 5", "file 0", "save 0 0", "file 1", "save 1 1", "end"}));
    EXPECT_EQ(delegate.endMessages, QString());
    // Only the finished photo's file: nothing partial, nothing temporary.
    EXPECT_EQ(OutputNames(), QStringList({"photo0_film.jpg"}));
}

TEST_F(RenderAndSaveToDiskTest, TheBatchResultIsThatOfTheLastRender)
{
    TestJpegOptions options;
    WriteTestJpeg(InputPath("good1.jpg"), options);
    WriteTestJpeg(InputPath("good2.jpg"), options);
    inputs.writeFile("bad.jpg", "no picture");
    const QList<int> all = AddPhotos({InputPath("good1.jpg"), InputPath("bad.jpg"), InputPath("good2.jpg")});
    const int good1 = all.at(0), bad = all.at(1), good2 = all.at(2);
    const struct {
        const char* name;
        QList<int> ids;
        bool begin;
        int expected;
        QStringList calls;
    } cases[] = {
        {"no photos", {}, true, BVResult::Failed, {"begin 0", "end"}},
        {"refused", {good1, good2}, false, BVResult::Failed, {"begin 2"}},
        {"the middle photo fails to load", {good1, bad, good2}, true, BVResult::Success,
         {"begin 3", "file 0", "save 0 0", "file 1", "file 2", "save 2 0", "end"}},
        {"the last photo fails to load", {good1, bad}, true, BVResult::Success,
         {"begin 2", "file 0", "save 0 0", "file 1", "end"}},
        {"no photo loads", {bad}, true, BVResult::Failed, {"begin 1", "file 0", "end"}},
    };
    for (const auto& c : cases) {
        RecordingDelegate delegate(outputs.path(), 0, -1, c.begin);
        EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, c.ids, OmbrelFilterType).Code(), c.expected) << c.name;
        EXPECT_EQ(delegate.calls, c.calls) << c.name;
    }
}

// Writing each photo while the next one renders changes nothing the dialogs see: the same
// calls in the same order, the lines in the order of the photos, and when the batch ends
// every file written whole and counted.
TEST_F(RenderAndSaveToDiskTest, WritingBehindKeepsTheCallsTheLinesAndWholeFiles)
{
    // Several render tiles per photo, so that a cancel is seen between two of them.
    settings.Set("Favor Speed Factor", 0);
    const QStringList paths = WritePhotos({"a.jpg", "b.jpg", "c.jpg"}, 1600, 300);
    inputs.writeFile("bad.jpg", "no picture");
    const QList<int> ids = AddPhotos(paths);
    const QList<int> bad = AddPhotos({InputPath("bad.jpg")});
    const QString missing = outputs.filePath("missing");
    // A folder there as the save is judged, gone before the first write.
    const QString vanishing = outputs.filePath("vanishing");
    const QString unsaved = "Unable to save '" + vanishing + "/%1_film.jpg': The folder '" + vanishing
                            + "' does not exist.";
    const QString refused = "Unable to save '%1' as '" + missing + "/%2_film.jpg': The folder '" + missing
                            + "' does not exist.";
    const QString unloaded = "Unable to load '" + InputPath("bad.jpg") + "'";
    const QStringList allCalls = {"begin 3", "file 0", "save 0 0", "file 1", "save 1 0", "file 2", "save 2 0", "end"};

    const struct {
        const char* name;
        QList<int> ids;
        bool begin;
        int cancelFrom;
        QString folder;
        int result;
        QStringList calls;
        // The lines' beginnings, in order.
        QStringList lines;
        QStringList files;
    } cases[] = {
        {"all written", ids, true, -1, outputs.path(), BVResult::Success, allCalls, {},
         {"a_film.jpg", "b_film.jpg", "c_film.jpg"}},
        {"the overwrite question says no", ids, false, -1, outputs.path(), BVResult::Failed, {"begin 3"}, {}, {}},
        {"cancelled in the second photo", ids, true, 1, outputs.path(), BVResult::Aborted,
         {"begin 3", "file 0", "save 0 0", "file 1", "save 1 1", "end"}, {}, {"a_film.jpg"}},
        {"a failed write before a failed load", {ids.at(0), bad.at(0), ids.at(1)}, true, -1, vanishing,
         BVResult::Success, {"begin 3", "file 0", "save 0 0", "file 1", "file 2", "save 2 0", "end"},
         {unsaved.arg("a"), unloaded, unsaved.arg("b")}, {}},
        // Said before any work: no photo is loaded or rendered.
        {"a folder that is gone", {ids.at(0), bad.at(0), ids.at(1)}, true, -1, missing, BVResult::Failed,
         {"begin 3", "file 0", "file 1", "file 2", "end"},
         {refused.arg(paths.at(0), "a"), refused.arg(InputPath("bad.jpg"), "bad"), refused.arg(paths.at(1), "b")},
         {}},
    };
    for (const auto& c : cases)
        for (const bool writeBehind : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (writeBehind ? ", written behind" : ", written in turn"));
            for (const QString& name : OutputNames())
                QFile::remove(OutputPath(name));
            RecordingDelegate delegate(c.folder, 0, c.cancelFrom, c.begin);
            delegate.WriteBehind(writeBehind);
            if (c.folder == vanishing) {
                QDir().mkpath(vanishing);
                delegate.onBegun = [&vanishing] { QDir(vanishing).removeRecursively(); };
            }

            EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, c.ids, OmbrelFilterType).Code(), c.result);

            EXPECT_EQ(delegate.calls, c.calls);
            const QStringList lines = delegate.endMessages.split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), c.lines.size()) << delegate.endMessages.toStdString();
            for (int i = 0; i < lines.size(); ++i)
                EXPECT_TRUE(lines.at(i).startsWith(c.lines.at(i))) << lines.at(i).toStdString();
            if (c.begin) {
                EXPECT_EQ(delegate.filesAtEnd, c.files) << "every file whole when the batch ends";
                EXPECT_EQ(delegate.writtenAtEnd, c.files.size());
            }
            for (const QString& name : c.files)
                EXPECT_EQ(ReadImage(OutputPath(name)).width, 1600) << name.toStdString();
        }
}

// A photo is read on a thread of its own while the dialog's events are served, whether it
// is read in its turn (the first photo) or ahead of it (the next one): an event handled
// while the read is held lets it go, or cancels the batch, which then ends at once without
// a file or a line for that photo, as a cancelled render does.
TEST_F(RenderAndSaveToDiskTest, EventsAreServedWhileAPhotoIsReadAndACancelStopsTheRead)
{
    const QStringList paths = WritePhotos({"a.jpg", "b.jpg", "c.jpg"}, 200, 100);
    const QList<int> ids = AddPhotos(paths);
    const QStringList allCalls = {"begin 3", "file 0", "save 0 0", "file 1", "save 1 0", "file 2", "save 2 0", "end"};
    const QStringList allFiles = {"a_film.jpg", "b_film.jpg", "c_film.jpg"};

    const struct {
        const char* name;
        int held;
        bool cancel;
        int result;
        QStringList calls;
        QStringList files;
    } cases[] = {
        {"read in its turn, let go", 0, false, BVResult::Success, allCalls, allFiles},
        {"read ahead, let go", 1, false, BVResult::Success, allCalls, allFiles},
        {"read in its turn, cancelled", 0, true, BVResult::Aborted, {"begin 3", "file 0", "save 0 1", "end"}, {}},
        {"read ahead, cancelled", 1, true, BVResult::Aborted,
         {"begin 3", "file 0", "save 0 0", "file 1", "save 1 1", "end"}, {"a_film.jpg"}},
    };
    for (const auto& c : cases)
        for (const bool writeBehind : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (writeBehind ? ", written behind" : ", written in turn"));
            for (const QString& name : OutputNames())
                QFile::remove(OutputPath(name));
            RecordingDelegate delegate(outputs.path(), 0);
            delegate.WriteBehind(writeBehind);
            QSemaphore release;
            std::atomic<int> stoppedReads{0};
            std::atomic<bool> readToItsEnd{false};
            const QString heldPath = paths.at(c.held);
            // The held photo is read once the test lets it go or gives up once its read is
            // stopped; a read that no event reaches ends on its own after a long while.
            delegate.SetPhotoReader([&](const QString& path, const std::atomic<bool>& cancel) {
                if (path == heldPath) {
                    QElapsedTimer held;
                    held.start();
                    while (!release.tryAcquire(1, 5)) {
                        if (cancel) {
                            ++stoppedReads;
                            throw ImageIOException(QStringLiteral("Cancelled."));
                        }
                        if (held.elapsed() > 20000) {
                            readToItsEnd = true;
                            break;
                        }
                    }
                }
                return ImageIO::Read(path, cancel);
            });
            // Posted as the held photo begins: only a wait for its read that serves events
            // handles it.
            delegate.onBeginFile = [&](int index) {
                if (index != c.held)
                    return;
                QTimer::singleShot(0, [&] {
                    if (c.cancel)
                        delegate.cancelNow = true;
                    else
                        release.release();
                });
            };

            EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType).Code(), c.result);

            EXPECT_FALSE(readToItsEnd) << "the batch waited for the held read without serving events";
            EXPECT_EQ(stoppedReads, c.cancel ? 1 : 0);
            EXPECT_EQ(delegate.calls, c.calls);
            EXPECT_EQ(delegate.endMessages, QString());
            EXPECT_EQ(delegate.filesAtEnd, c.files);
        }
}

TEST_F(RenderAndSaveToDiskTest, WritingBehindWritesTheSameBytesAsWritingInTurn)
{
    QStringList paths;
    const struct {
        const char* name;
        int width, height;
    } photos[] = {{"wide.jpg", 300, 120}, {"tall.jpg", 90, 200}, {"small.jpg", 40, 30}};
    for (const auto& photo : photos) {
        TestJpegOptions options;
        options.width = photo.width;
        options.height = photo.height;
        WriteTestJpeg(InputPath(photo.name), options);
        paths << InputPath(photo.name);
    }
    const QList<int> ids = AddPhotos(paths);
    QMap<QString, QByteArray> inTurn;
    // Where no thread can be started, a photo is not written as it renders (the write
    // would wait for ever for rows the render, on the same thread, has yet to make): it
    // is written once rendered.
    const struct {
        const char* name;
        bool writeBehind;
        bool threads;
    } cases[] = {{"in turn", false, true}, {"behind", true, true}, {"behind without threads", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate(outputs.path(), 0);
        delegate.WriteBehind(c.writeBehind);
        if (!c.threads)
            delegate.SetWriteThreadStarter([](std::function<void()>) {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            });
        // Whether the pixels each photo rendered into were still held as the next one began
        // to render: a write may still be finishing its file then, but from pixels of its
        // own the next render would map its working memory afresh beside them.
        QStringList heldAtNextRender;
        delegate.onProgress = [&](int index) {
            if (index > 0 && heldAtNextRender.size() < index)
                heldAtNextRender << (delegate.rendered.at(index - 1).expired() ? "let go" : "held");
        };
        ASSERT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType), BVResult::Success);
        EXPECT_EQ(heldAtNextRender.join(' ').toStdString(), "let go let go");
        EXPECT_EQ(delegate.WrittenPhotoIds(), ids);
        EXPECT_EQ(delegate.endMessages.toStdString(), "");
        ASSERT_EQ(OutputNames().size(), 3);
        for (const QString& name : OutputNames()) {
            if (!c.writeBehind)
                inTurn[name] = Checksum(OutputPath(name));
            else
                EXPECT_EQ(Checksum(OutputPath(name)), inTurn.value(name)) << name.toStdString();
            QFile::remove(OutputPath(name));
        }
    }
}

// No two results of a batch share a name, and none takes the place of another photo of
// the batch or of a folder: such a result is saved under the first free numbered name
// beside it, and a line says so. A photo listed twice is rendered from its file both times.
TEST_F(RenderAndSaveToDiskTest, AResultWhoseNameIsTakenIsSavedUnderANumberedName)
{
    const struct {
        const char* name;
        QStringList photos;  // "in/..." or "out/..."; a name twice is one photo listed twice
        bool intoOut;        // saved into "out", else beside each photo
        const char* suffix;
        const char* folder;  // a folder made in "out" first, if any
        QStringList written; // "in/..." and "out/..." files at the end
        // The one line: the photo, the name it was saved as, and why its own name was taken.
        const char* photo;
        const char* savedAs;
        const char* why;
    } cases[] = {
        {"two photos of one name from two folders", {"in/x/same.jpg", "in/y/same.jpg"}, true, "_film", nullptr,
         {"out/same_film (2).jpg", "out/same_film.jpg"}, "in/y/same.jpg", "out/same_film (2).jpg",
         "'out/same_film.jpg' is the name this save gives the copy of 'in/x/same.jpg'"},
        {"one photo listed twice", {"in/a.jpg", "in/a.jpg"}, true, "_film", nullptr,
         {"out/a_film (2).jpg", "out/a_film.jpg"}, "in/a.jpg", "out/a_film (2).jpg",
         "'out/a_film.jpg' is the name this save gives the copy of 'in/a.jpg'"},
        {"a folder in the way", {"in/a.jpg"}, true, "_film", "a_film.jpg", {"out/a_film (2).jpg"}, "in/a.jpg",
         "out/a_film (2).jpg", "'out/a_film.jpg' is a folder"},
        // The second photo lies in the output folder under the first one's output name, and
        // then renders over itself, as asked.
        {"another photo's place", {"in/shot.jpg", "out/shot.jpg"}, true, "", nullptr,
         {"out/shot (2).jpg", "out/shot.jpg"}, "in/shot.jpg", "out/shot (2).jpg", "'out/shot.jpg' is a photo of this save"},
        // Its own place goes to the later entry: the earlier result would be read as the photo.
        {"one photo listed twice in place of itself", {"in/a.jpg", "in/a.jpg"}, false, "", nullptr,
         {"in/a (2).jpg", "in/a.jpg"}, "in/a.jpg", "in/a (2).jpg", "'in/a.jpg' is a photo of this save"},
    };
    for (const bool underHome : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (underHome ? ", under the home folder" : ""));
            TempFolder root;
            std::optional<ScopedHome> home;
            if (underHome)
                home.emplace(root.path());
            const auto at = [&root](const QString& relative) { return root.filePath(relative); };
            // Under the home folder, the line names the files without it, as the save's
            // questions do.
            const auto named = [&](const QString& relative) { return underHome ? relative : at(relative); };
            QDir(root.path()).mkpath("out");
            if (c.folder)
                QDir(at("out")).mkpath(c.folder);
            QStringList paths;
            QMap<QString, int> ids;
            for (const QString& photo : c.photos) {
                QDir().mkpath(QFileInfo(at(photo)).absolutePath());
                if (!QFile::exists(at(photo)))
                    WriteTestJpeg(at(photo), TestJpegOptions{});
                if (!ids.contains(photo))
                    ids.insert(photo, AddPhotos({at(photo)}).value(0, -1));
                paths << at(photo);
            }
            QList<int> batch;
            for (const QString& photo : c.photos)
                batch << ids.value(photo);
            const QByteArray original = Checksum(paths.first());
            RecordingDelegate delegate(c.intoOut ? at("out") : QString(), 0, -1, true, c.suffix);

            EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, batch, OmbrelFilterType), BVResult::Success);

            EXPECT_EQ(delegate.endMessages,
                      QString("'%1' is saved as '%2', because %3.\n")
                          .arg(named(c.photo), named(c.savedAs),
                               QString(c.why).replace("'out/", "'" + named("out/")).replace("'in/", "'" + named("in/"))));
            EXPECT_EQ(delegate.WrittenCount(), c.photos.size());
            QStringList written;
            for (const QString folder : {"in", "out"})
                for (const QString& name : QDir(at(folder)).entryList(QDir::Files))
                    written << folder + "/" + name;
            QStringList expected = c.written;
            for (const QString& photo : c.photos)
                if (!expected.contains(photo) && photo.count('/') == 1)
                    expected << photo;
            expected.sort();
            EXPECT_EQ(written, expected);
            if (!c.intoOut) {
                EXPECT_EQ(Checksum(at(c.savedAs)), Checksum(paths.first())) << "both results are renders of the photo";
            }
            EXPECT_NE(Checksum(at(c.savedAs)), original);
        }
    }
}

// A photo whose output folder is another than the one its name was planned in (each upload
// renders into a folder of its own) is planned there as it begins: its own name may
// replace a file, as one listed before the batch would, but a numbered name replaces
// nothing, as no one was asked about it, and a folder is never written over.
TEST_F(RenderAndSaveToDiskTest, APhotoWhoseFolderChangedAfterThePlanTakesANameThatReplacesNothingUnasked)
{
    const struct {
        const char* name;
        QStringList folders;   // made in "later" first
        QStringList files;     // written in "later" first, "x" each
        const char* savedAs;   // in "later"
        const char* line;      // the one line, "" for none; its "%1" is the folder
    } cases[] = {
        {"a file of its own name", {}, {"a_film.jpg"}, "a_film.jpg", ""},
        {"a folder of its own name and a file of the next", {"a_film.jpg"}, {"a_film (2).jpg"}, "a_film (3).jpg",
         "because '%1/a_film (2).jpg' is taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        QDir(root.path()).mkpath("in");
        QDir(root.path()).mkpath("later");
        QDir(root.path()).mkpath("planned");
        const QString later = root.filePath("later");
        for (const QString& folder : c.folders)
            QDir(later).mkpath(folder);
        for (const QString& file : c.files)
            root.writeFile("later/" + file, "x");
        const QString photo = root.filePath("in/a.jpg");
        WriteTestJpeg(photo, TestJpegOptions{});
        const QList<int> batch = AddPhotos({photo});
        RecordingDelegate delegate(root.filePath("planned"), 0);
        delegate.onBeginFile = [&delegate, &later](int) { delegate.RenderInto(later); };

        EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, batch, OmbrelFilterType), BVResult::Success);

        EXPECT_EQ(delegate.WrittenCount(), 1);
        EXPECT_NE(ReadFileBytes(later + "/" + c.savedAs), QByteArray("x")) << "the render is at " << c.savedAs;
        for (const QString& file : c.files) {
            if (file != c.savedAs) {
                EXPECT_EQ(ReadFileBytes(later + "/" + file), QByteArray("x")) << file.toStdString() << " was replaced unasked";
            }
        }
        if (QString(c.line).isEmpty()) {
            EXPECT_EQ(delegate.endMessages, QString());
        } else {
            EXPECT_TRUE(delegate.endMessages.contains(QString(c.line).arg(later))) << delegate.endMessages.toStdString();
        }
    }
}

// A photo whose file was written over after it was added (the strip and the preview show
// it as it was) is left out of any batch with a line, however the batch is run: the upload
// dialogs render photos as the save does. Taken as it is now, it renders from its new file;
// written over again after that, it is left out all the same. Its file is never touched.
TEST_F(RenderAndSaveToDiskTest, APhotoWhoseFileChangedSinceItWasAddedIsLeftOutUnlessTakenAsItIsNow)
{
    const struct {
        const char* name;
        bool taken;          // taken as it is now once the batch has begun
        bool changedAgain;   // written over once more as the batch's first photo begins
        QStringList written;
    } cases[] = {
        {"changed before the batch", false, false, {"a_film.jpg"}},
        {"taken as it is now", true, false, {"a_film.jpg", "b_film.jpg"}},
        {"changed again during the batch", true, true, {"a_film.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder in, out;
        const QString a = in.filePath("a.jpg"), b = in.filePath("b.jpg");
        TestJpegOptions garden;
        garden.width = 40;
        garden.height = 20;
        WriteTestJpeg(a, garden);
        WriteTestJpeg(b, garden);
        const QList<int> ids = AddPhotos({a, b});
        TestJpegOptions storm = garden;
        storm.width = 30;
        WriteTestJpeg(b, storm);
        QByteArray photo = Checksum(b);
        RecordingDelegate delegate(out.path(), 0);
        delegate.onBeginFile = [&](int index) {
            if (index != 0)
                return;
            EXPECT_EQ(delegate.ChangedPhotos(), QList<int>{1});
            if (c.taken)
                delegate.TakeFilesAsTheyAreNow(delegate.ChangedPhotos());
            if (c.changedAgain) {
                TestJpegOptions hail = garden;
                hail.width = 24;
                WriteTestJpeg(b, hail);
                photo = Checksum(b);
            }
        };

        RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType);

        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), c.written);
        EXPECT_EQ(delegate.WrittenPhotoIds(), ids.mid(0, c.written.size()));
        const QString line = QString("'%1' was left out: its file has changed since it was added, and the photo is "
                                     "still shown as it was then. Remove it and add it again to save it as it is now.\n")
                                 .arg(b);
        EXPECT_EQ(delegate.endMessages, c.written.size() == 2 ? QString() : line);
        if (c.written.size() == 2) {
            EXPECT_EQ(ReadImage(out.filePath("b_film.jpg")).width, 30);
        }
        EXPECT_EQ(Checksum(b), photo);
        host.RemoveImages(ids);
    }
}

// Without folder and suffix every result replaces its own photo, as the catalog presets
// ask. Only a finished render may do so: a failed or unsavable one leaves the photo byte
// for byte as it was.
TEST_F(RenderAndSaveToDiskTest, OnlyAFinishedRenderReplacesItsOwnPhoto)
{
    const struct {
        const char* name;
        int filterType;
        int outputSize;
        int result;
        bool replaced;
        int width, height;
    } cases[] = {
        {"finished", OmbrelFilterType, 0, BVResult::Success, true, 64, 16},
        {"render failed", 99, 0, BVResult::Failed, false, 64, 16},
        // One pixel on the longer side still leaves a row: a picture of one pixel.
        {"one pixel", OmbrelFilterType, 1, BVResult::Success, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = InputPath(QString("%1.jpg").arg(c.name).replace(' ', '_'));
        TestJpegOptions options;
        options.width = 64;
        options.height = 16;
        WriteTestJpeg(path, options);
        const QByteArray before = Checksum(path);
        const QList<int> ids = AddPhotos({path});
        RecordingDelegate delegate(QString(), c.outputSize, -1, true, QString());

        EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, c.filterType).Code(), c.result);

        EXPECT_EQ(Checksum(path) != before, c.replaced);
        EXPECT_EQ(delegate.endMessages.isEmpty(), c.replaced) << delegate.endMessages.toStdString();
        const FileImage read = ReadImage(path);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(QDir(inputs.path()).entryList(QDir::Files | QDir::Hidden).size(), int(&c - cases) + 1)
            << "no temporary file stays behind";
    }
}

// A photo written over its own file as it renders, cancelled once its first rows are
// rendered, stays as it was: the write that took them leaves no file and no line.
TEST_F(RenderAndSaveToDiskTest, ACancelAsAPhotoIsWrittenWhileItRendersLeavesItsPhotoAndNoFile)
{
    const QString path = WritePhotos({"photo.jpg"}, 96, 2400).first();
    const QByteArray before = Checksum(path);
    const QList<int> ids = AddPhotos({path});
    RecordingDelegate delegate(QString(), 0, -1, true, QString());
    delegate.WriteBehind(true);
    // Once its top row of tiles is rendered and on its way into the file.
    delegate.cancelAtProgress = 0.5;

    EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType).Code(), BVResult::Aborted);

    EXPECT_EQ(Checksum(path), before);
    EXPECT_EQ(delegate.endMessages, QString());
    EXPECT_EQ(QDir(inputs.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

// A photo written behind keeps its rendered pixels until they are written, but lets go of
// the pixels it was read with: they would stay beside the next photo's.
TEST_F(RenderAndSaveToDiskTest, APhotoWrittenBehindNoLongerHoldsThePixelsItWasReadWith)
{
    RecordingDelegate delegate(QString(), 0, -1, true, QString());
    QString messages;
    boost::shared_ptr<BVImageBuffer> pixels = LoadFirstPhoto(delegate, {InputPath("behind.jpg")}, messages);
    ASSERT_TRUE(pixels);
    const boost::weak_ptr<BVImageBuffer> read = pixels;
    pixels.reset();

    boost::shared_ptr<BVImageBuffer> rendered = RenderedGrey(90);
    const boost::weak_ptr<BVImageBuffer> written = rendered;
    delegate.SaveImage(rendered, BVResult::Success, messages);
    rendered.reset();
    EXPECT_TRUE(read.expired());

    delegate.FinishSaving(messages);
    EXPECT_EQ(messages, QString());
    EXPECT_TRUE(written.expired());
}

// Where the machine has room for one photo's pixels, the next photo is read only once the
// one before has let go of its pixels, never beside them, whatever became of its render;
// and the batch still goes through every photo.
TEST_F(RenderAndSaveToDiskTest, WithRoomForOnePhotoEachIsReadOnceTheOneBeforeHasGone)
{
    // 400 x 16 pixels: 19,200 bytes a photo.
    const QList<int> ids = AddPhotos(WritePhotos({"one.jpg", "two.jpg", "three.jpg"}, 400, 16));
    const struct
    {
        const char* name;
        int filterType;
        BVResult result;
        int written;
    } cases[] = {
        {"rendered", OmbrelFilterType, BVResult::Success, 3},
        {"every render fails", 99, BVResult::Failed, 0},
    };
    for (const auto& c : cases) {
        for (const bool writeBehind : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (writeBehind ? ", written behind" : ", written in turn"));
            const LedgerCapacity capacity(30'000);
            RecordingDelegate delegate(outputs.path(), 0);
            delegate.WriteBehind(writeBehind);
            const RunawayTimeLimit limit("rendering three small photos", std::chrono::seconds(120));

            EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, c.filterType).Code(), c.result.Code());

            EXPECT_EQ(delegate.writtenAtEnd, c.written);
            EXPECT_EQ(delegate.calls.filter("file").size(), 3);
            EXPECT_EQ(LedgerCapacity::Ledger().MostHeld(), 19'200u);
            EXPECT_EQ(LedgerCapacity::Ledger().Held(), 0u);
        }
    }
}

// A machine with room for one photo's work at a time: plenty while no photo's pixels are
// held, too little beside them; tells each time it has answered too little.
struct RoomForOnePhoto
{
    static std::uint64_t Available()
    {
        if (LedgerCapacity::Ledger().Held() == 0)
            return std::uint64_t(64) << 30;
        {
            const std::lock_guard<std::mutex> hold(lock);
            ++tooLittle;
        }
        answered.notify_all();
        return 1'000'000;
    }
    // Waits until the machine has answered too little at least once.
    static void WaitForTooLittle()
    {
        std::unique_lock<std::mutex> hold(lock);
        answered.wait(hold, [] { return tooLittle > 0; });
    }

    static std::mutex lock;
    static std::condition_variable answered;
    static int tooLittle;
};
std::mutex RoomForOnePhoto::lock;
std::condition_variable RoomForOnePhoto::answered;
int RoomForOnePhoto::tooLittle = 0;

// The next photo is read ahead while the one before renders and is written, and is judged
// beside their memory: refused then, it is judged again alone once the one before is
// written, and read where it fits then. Every other photo of a batch in the window was
// refused so, as needing more than the program's limit left, though each fitted alone.
TEST_F(RenderAndSaveToDiskTest, APhotoReadAheadWithoutRoomBesideTheOneBeforeIsJudgedAgainAlone)
{
    const LedgerCapacity capacity(std::uint64_t(1) << 30);
    RoomForOnePhoto::tooLittle = 0;
    PhotoMemoryBudget::SetAvailableMemoryQuery(&RoomForOnePhoto::Available);
    const RunawayTimeLimit limit("reading a small photo read ahead", std::chrono::seconds(120));
    RecordingDelegate delegate(QString(), 0, -1, true, QString());
    delegate.WriteBehind(true);
    const QStringList paths = {InputPath("first.jpg"), WritePhotos({"second.jpg"}, 64, 48).first()};
    QString messages;
    boost::shared_ptr<BVImageBuffer> first = LoadFirstPhoto(delegate, paths, messages);
    ASSERT_TRUE(first);
    // The second photo has been judged while the first one's pixels are held.
    RoomForOnePhoto::WaitForTooLittle();
    delegate.SaveImage(first, BVResult::Success, messages);
    first.reset();

    const boost::shared_ptr<BVImageBuffer> second = LoadPhoto(delegate, 1, paths.at(1), messages);
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);

    EXPECT_TRUE(second);
    EXPECT_EQ(messages.toStdString(), "");
    delegate.FinishSaving(messages);
    EXPECT_EQ(messages.toStdString(), "");
}

// The room the machine answers for the test below.
std::uint64_t roomForTest = 0;
std::uint64_t RoomForTest()
{
    return roomForTest;
}

// A save at a reduced size is judged for that size: where the machine has room for the
// photo and its small copy but not for the render of the whole photo, the save at 640
// pixels is written and the one at the photo's own size is refused in words before
// anything is decoded. Both were judged as at the photo's own size, and both refused.
TEST_F(RenderAndSaveToDiskTest, ASaveAtAReducedSizeIsJudgedForThatSize)
{
    const QList<int> ids = AddPhotos(WritePhotos({"photo.jpg"}, 4000, 3000));
    const ParameterMap parameters = host.GetImageRecord(ids.first()).parameters;
    const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    const auto largest = [&](int outputSize) {
        const MemoryNeed need = RenderWorkNeed::ForBatch(filter, parameters, outputSize)({4000, 3000, 1, 0});
        return std::max(need.mapped, need.resident);
    };
    ASSERT_LT(largest(640) + 16'000'000, largest(0));
    roomForTest = largest(640) + 16'000'000;
    PhotoMemoryBudget::SetAvailableMemoryQuery(&RoomForTest);
    const struct
    {
        int outputSize;
        int written;
        const char* words;
    } cases[] = {{640, 1, ""}, {0, 0, "would need about"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputSize);
        const TempFolder folder;
        RecordingDelegate delegate(folder.path(), c.outputSize);
        RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType);
        EXPECT_EQ(delegate.writtenAtEnd, c.written) << delegate.endMessages.toStdString();
        EXPECT_TRUE(delegate.endMessages.contains(QLatin1String(c.words))) << delegate.endMessages.toStdString();
    }
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
}

std::uint64_t OneMegabyteFree()
{
    return 1'000'000;
}

// A photo refused for want of memory is told as one that could not be saved, its file
// being as good as before: "Unable to load" sent people looking for a broken file. A photo
// that cannot be read is still told as not loaded.
TEST_F(RenderAndSaveToDiskTest, APhotoRefusedForMemoryIsToldAsNotSaved)
{
    const QStringList paths = WritePhotos({"large.jpg"}, 400, 300);
    inputs.writeFile("broken.jpg", "this is no picture");
    const QList<int> ids = AddPhotos({paths.first(), InputPath("broken.jpg")});
    RecordingDelegate delegate(outputs.path(), 0);
    PhotoMemoryBudget::SetAvailableMemoryQuery(&OneMegabyteFree);
    RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType);
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);

    const QStringList lines = delegate.endMessages.split('\n');
    EXPECT_TRUE(lines.value(0).startsWith("Unable to save '" + paths.first() + "': The photo is 400 x 300 pixels"))
        << delegate.endMessages.toStdString();
    EXPECT_TRUE(lines.value(0).endsWith("to render and save it; the system has 1 MB of memory free now."))
        << delegate.endMessages.toStdString();
    EXPECT_TRUE(lines.value(1).startsWith("Unable to load '" + InputPath("broken.jpg") + "': "))
        << delegate.endMessages.toStdString();
    EXPECT_TRUE(OutputNames().isEmpty());
}

// Whoever sends a saved photo on learns from the answer whether its file is whole, failed
// or still being written; a pending write tells its end when it is finished.
TEST_F(RenderAndSaveToDiskTest, ASaveAnswersWrittenFailedOrPendingAndAPendingOneEndsAsItsWrite)
{
    using Outcome = RenderAndSaveToDiskDelegate::SaveOutcome;
    const struct
    {
        const char* name;
        bool writeBehind;
        bool folderExists;
        Outcome saved;
        Outcome finished; // what the wait for the pending write answers
    } cases[] = {
        {"written in turn", false, true, Outcome::Written, Outcome::Failed},
        {"failed in turn", false, false, Outcome::Failed, Outcome::Failed},
        {"written behind", true, true, Outcome::Pending, Outcome::Written},
        {"failed behind", true, false, Outcome::Pending, Outcome::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder that is gone when the photo is written (but not when it was judged).
        const QString folder = c.folderExists ? outputs.path() : outputs.filePath("vanishing");
        QDir().mkpath(folder);
        RecordingDelegate delegate(folder, 0);
        delegate.WriteBehind(c.writeBehind);
        QString messages;
        ASSERT_TRUE(LoadFirstPhoto(delegate, {InputPath("answer.jpg")}, messages));
        if (!c.folderExists)
            QDir(folder).removeRecursively();

        EXPECT_EQ(delegate.SaveImage(RenderedGrey(120), BVResult::Success, messages), c.saved);
        EXPECT_EQ(delegate.FinishSaving(messages), c.finished);

        const bool written = c.saved == Outcome::Written || c.finished == Outcome::Written;
        EXPECT_EQ(QFile::exists(folder + "/answer_film.jpg"), written);
        EXPECT_EQ(delegate.WrittenCount(), written ? 1 : 0);
        EXPECT_EQ(messages.contains("Unable to save"), !written) << messages.toStdString();
        QFile::remove(folder + "/answer_film.jpg");
    }
}

TEST_F(RenderAndSaveToDiskTest, TheHostsCurrentPhotoRendersAsItsBuffersWould)
{
    // Several render tiles, rendered from and delivered to the host.
    settings.Set("Favor Speed Factor", 0);
    TestJpegOptions options;
    options.width = 1300;
    options.height = 1100;
    WriteTestJpeg(InputPath("current.jpg"), options);
    const QList<int> ids = AddPhotos({InputPath("current.jpg")});
    ASSERT_TRUE(host.SetCurrentImage(ids.at(0), false));
    const ImageRecord record = host.GetImageRecord(ids.at(0));
    const boost::shared_ptr<BVImageBuffer> photo = host.CurrentImageIO()->pixels;
    const IntRect bounds = photo->bounds;

    auto Request = [&](IHostAdapter* requestHost) {
        FullSizeRenderRequest request(record.parameters, host.GetPixelLayout(photo));
        request.host = requestHost;
        request.filter = CreateFilter(OmbrelFilterType);
        request.filterRect = request.inputBoundsRect = request.imageRect = bounds;
        request.randomSeed = record.randomSeed;
        return request;
    };
    FullSizeRenderRequest fromBuffers = Request(nullptr);
    fromBuffers.sourceBuffer = photo;
    fromBuffers.destinationBuffer =
        boost::make_shared<BVImageBuffer>(bounds.left, bounds.top, bounds.right, bounds.bottom, 1, 3);
    ASSERT_EQ(RenderFullSize(fromBuffers), BVResult::Success);
    ASSERT_EQ(RenderFullSize(Request(&host)), BVResult::Success);

    const boost::shared_ptr<BVImageBuffer> delivered = host.CurrentImageIO()->outputPixels;
    ASSERT_TRUE(delivered);
    ASSERT_EQ(delivered->bounds, bounds);
    int differing = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        differing += std::memcmp(delivered->PixelAddress(0, y), fromBuffers.destinationBuffer->PixelAddress(0, y),
                                 std::size_t(bounds.Width()) * 3) != 0;
    EXPECT_EQ(differing, 0);
}

} // namespace

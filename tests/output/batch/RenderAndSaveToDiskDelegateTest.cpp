#include <gtest/gtest.h>

#include <QDir>
#include <boost/make_shared.hpp>

#include "imaging/io/ImageIO.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "support/RunAgainInUserNamespace.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

TEST(RenderAndSaveToDiskDelegateTest, OutputFilesAreNamedAfterTheirPhotos)
{
    const struct {
        const char* folder;
        const char* suffix;
        const char* input;
        const char* output;
    } cases[] = {
        {"", "_film", "/Photos/beach.jpg", "/Photos/beach_film.jpg"},
        // The suffix goes before the last extension, as the dialog's example shows.
        {"", "_film", "/Photos/a.b.jpg", "/Photos/a.b_film.jpg"},
        {"/Out", "-Ombrel", "/Photos/2024.06.01 Beach.jpg", "/Out/2024.06.01 Beach-Ombrel.jpg"},
        {"/Out", "-Ombrel", "/Photos/IMG_0001.edit.jpg", "/Out/IMG_0001.edit-Ombrel.jpg"},
        {"/Out", "-Ombrel", "/Photos/.hidden.jpg", "/Out/.hidden-Ombrel.jpg"},
        // Dots alone before the extension would make a hidden name of the suffix.
        {"", "_film", "/Photos/..jpg", "/Photos/_film.jpg"},
        {"/Out", "-Ombrel", "/Photos/...jpg", "/Out/-Ombrel.jpg"},
        {"", "", "/Photos/..jpg", "/Photos/..jpg"},
        {"/Out", "_film", "/Photos/beach.jpg", "/Out/beach_film.jpg"},
        {"/Out", "_film", "/Elsewhere/beach.JPG", "/Out/beach_film.JPG"},
        // No folder and no suffix: the photo itself.
        {"", "", "/Photos/beach.jpg", "/Photos/beach.jpg"},
    };
    for (const auto& c : cases) {
        const RenderAndSaveToDiskDelegate delegate(nullptr, c.folder, c.suffix);
        EXPECT_EQ(delegate.GetOutputFileName(c.input), QString(c.output)) << c.input;
    }
}

TEST(RenderAndSaveToDiskDelegateTest, ExistingOutputFilesAreListedInInputOrder)
{
    TempFolder folder;
    const QString one = folder.writeFile("one.jpg", "x");
    const QString two = folder.writeFile("two.jpg", "x");
    const QString three = folder.writeFile("three.jpg", "x");
    folder.writeFile("three_film.jpg", "x");
    folder.writeFile("one_film.jpg", "x");

    RenderAndSaveToDiskDelegate withSuffix(nullptr, QString(), "_film");
    withSuffix.BeginRendering({one, two, three});
    const auto shown = [](const QList<OutputPlace>& places) {
        QStringList paths;
        for (const OutputPlace& place : places)
            paths << place.ShownPath();
        return paths;
    };
    EXPECT_EQ(shown(withSuffix.GetExistingOutputFiles()),
              QStringList({folder.filePath("one_film.jpg"), folder.filePath("three_film.jpg")}));
    // Without folder and suffix every photo is its own output.
    RenderAndSaveToDiskDelegate overwriting(nullptr, QString(), QString());
    overwriting.BeginRendering({three, one});
    EXPECT_EQ(shown(overwriting.GetExistingOutputFiles()), QStringList({three, one}));
}

TEST(RenderAndSaveToDiskDelegateTest, EachFailedPhotoAddsOneLineInBatchOrder)
{
    TempFolder folder;
    RenderAndSaveToDiskDelegate delegate(nullptr, folder.filePath("missing-folder"), "_film");
    const auto rendered = boost::make_shared<BVImageBuffer>(0, 0, 4, 4, 1, 3);
    const struct {
        const char* path;
        int result;
        QString line; // empty: no line; a save failure is matched up to its reason
    } photos[] = {
        {"/p/one.jpg", BVResult::Failed, "Failed rendering '/p/one.jpg' due to unknown error.\n"},
        {"/p/two.jpg", BVResult::OutOfMemory, "Ran out of memory while rendering '/p/two.jpg'.\n"},
        {"/p/three.jpg", BVResult::Aborted, ""},
        // A save that cannot be made names the file and says why, in plain words.
        {"/p/four.jpg", BVResult::Success,
         QString("Unable to save '/p/four.jpg' as '%1': The folder '%2' does not exist.\n")
             .arg(folder.filePath("missing-folder/four_film.jpg"), folder.filePath("missing-folder"))},
        {"/p/five.jpg", BVResult::Failed, "Failed rendering '/p/five.jpg' due to unknown error.\n"},
    };
    ASSERT_TRUE(delegate.BeginRendering({"/p/one.jpg", "/p/two.jpg", "/p/three.jpg", "/p/four.jpg", "/p/five.jpg"}));
    QString messages;
    for (int i = 0; i < 5; ++i) {
        const QString before = messages;
        delegate.BeginFile(i, photos[i].path, ParameterMap());
        delegate.SaveImage(rendered, photos[i].result, messages);
        const QString added = messages.mid(before.size());
        EXPECT_TRUE(added.startsWith(photos[i].line)) << photos[i].path << ": " << added.toStdString();
        EXPECT_EQ(added.isEmpty(), photos[i].line.isEmpty()) << photos[i].path;
        EXPECT_EQ(added.count('\n'), added.isEmpty() ? 0 : 1) << photos[i].path;
        EXPECT_TRUE(added.isEmpty() || added.endsWith('\n')) << photos[i].path;
    }
    EXPECT_FALSE(QDir(folder.filePath("missing-folder")).exists());
}

// The delegate with the photo it writes loaded, as LoadImage leaves it.
class LoadedPhotoDelegate : public RenderAndSaveToDiskDelegate
{
public:
    using RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate;
    void Load(const QString& path) { imageFile->Load(path); }
};

// A disk that has room when the save begins but fills while the photo is written: the
// line says so as the judge says it before a save, in plain words and naming the folder,
// never with the error number of the step that failed.
TEST(RenderAndSaveToDiskDelegateTest, ADiskThatFillsDuringTheWriteIsSaidInPlainWords)
{
    TempFolder folder;
    const QString photo = folder.filePath("photo.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    const QString small = folder.filePath("small");
    QDir().mkpath(small);
    // Incompressible pixels: their JPEG takes several times the room left.
    auto noise = boost::make_shared<BVImageBuffer>(0, 0, 600, 600, 1, 3);
    for (int y = 0; y < 600; ++y)
        for (int i = 0; i < 600 * 3; ++i)
            noise->PixelAddress(0, y)[i] = static_cast<unsigned char>((i * 7919 + y * 104729) % 251);
    QString messages;
    const bool ran = RunOnSmallTmpfs(small, 160 * 1024, [&] {
        LoadedPhotoDelegate delegate(nullptr, small, "_film");
        ASSERT_TRUE(delegate.BeginRendering({photo}));
        ASSERT_TRUE(delegate.RefusedPhotos().isEmpty()) << "the disk has room as the save begins";
        delegate.BeginFile(0, photo, ParameterMap());
        delegate.Load(photo);
        EXPECT_EQ(delegate.SaveImage(noise, BVResult::Success, messages),
                  RenderAndSaveToDiskDelegate::SaveOutcome::Failed);
        EXPECT_TRUE(QDir(small).isEmpty()) << "no part of the file is left";
    });
    if (!ran) {
        RunAgainInUserNamespace();
        return;
    }
    EXPECT_EQ(messages, QString("Unable to save '%1/photo_film.jpg': No space is left on the disk of the folder '%1'.\n")
                            .arg(small));
}

} // namespace

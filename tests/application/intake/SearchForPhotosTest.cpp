#include <gtest/gtest.h>

#include <QFile>
#include <unistd.h>

#include "application/intake/FolderWalk.h"
#include "application/intake/SearchForPhotos.h"
#include "imaging/io/ImageIO.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/Utf8Locale.h"

namespace {

using Reason = PhotoSearchResult::Reason;

// Each left-out path, relative to the tree, with its reason.
QStringList LeftOut(const FileTree& tree, const PhotoSearchResult& result)
{
    QStringList lines;
    for (const PhotoSearchResult::LeftOut& item : result.leftOut)
        lines << tree.Relative({item.path}).first() + QStringLiteral(" %1").arg(int(item.reason));
    return lines;
}

QString Line(const char* path, Reason reason)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(path)).arg(int(reason));
}

// Named paths in their order: folders bring their photos, photo names are taken as given
// (missing ones too: they fail when loaded), and the rest is left out with its reason.
TEST(SearchForPhotos, TakesPhotosAndFoldersAndSaysWhyTheRestWasLeftOut)
{
    const FileTree tree({"album/a.jpg", "album/sub/b.JPEG", "album/notes.txt", "empty/", "nothing/picture.png",
                         "flower.png", "single.jpg", "pipe.jpg|", "broken.jpg->gone.jpg", "found/pipe.jpeg|",
                         "found/c.jpg"});
    const struct
    {
        const char* name;
        QStringList named;
        QStringList photos;
        QStringList leftOut;
    } cases[] = {
        {"a picture of another kind alone", {"flower.png"}, {}, {Line("flower.png", Reason::NotAPhoto)}},
        {"a folder without a photo", {"empty", "nothing"}, {},
         {Line("empty", Reason::NoPhotosInFolder), Line("nothing", Reason::NoPhotosInFolder)}},
        {"a pipe named like a photo", {"pipe.jpg"}, {}, {Line("pipe.jpg", Reason::NotAFile)}},
        {"a link to nothing named like a photo", {"broken.jpg"}, {}, {Line("broken.jpg", Reason::NotAFile)}},
        {"nothing there, named otherwise", {"gone.txt"}, {}, {Line("gone.txt", Reason::NoSuchPath)}},
        {"nothing there, named as a photo: taken", {"gone.jpg"}, {"gone.jpg"}, {}},
        {"photos and folders in the order named",
         {"single.jpg", "album", "flower.png"},
         {"single.jpg", "album/a.jpg", "album/sub/b.JPEG"},
         {Line("flower.png", Reason::NotAPhoto)}},
        {"a folder named twice, or inside another named, is walked once",
         {"album/sub", "album", "album"},
         {"album/sub/b.JPEG", "album/a.jpg"},
         {}},
        {"a photo named by itself and found in its folder: both, as named", {"album/a.jpg", "album"},
         {"album/a.jpg", "album/a.jpg", "album/sub/b.JPEG"}, {}},
        {"what a folder holds that is no file, after the named paths",
         {"found", "flower.png"},
         {"found/c.jpg"},
         {Line("flower.png", Reason::NotAPhoto), Line("found/pipe.jpeg", Reason::NotAFile)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList named;
        for (const QString& path : c.named)
            named << tree.Path(path);
        FolderWalk walk;
        const PhotoSearchResult result = SearchForPhotos(named, walk);
        EXPECT_EQ(tree.Relative(result.photos), c.photos);
        EXPECT_EQ(LeftOut(tree, result), c.leftOut);
        EXPECT_EQ(result.stoppedBy, FolderWalk::Stop::None);
    }
}

// Photos named by themselves count towards the limit as those found in folders do.
TEST(SearchForPhotos, StopsAtTheLimitWithThePhotosFoundUntilThen)
{
    const FileTree tree({"one.jpg", "folder/two.jpg", "folder/three.jpg", "later.png"});
    FolderWalk walk({2, 10});
    const PhotoSearchResult result =
        SearchForPhotos({tree.Path("one.jpg"), tree.Path("folder"), tree.Path("later.png")}, walk);
    EXPECT_EQ(tree.Relative(result.photos), QStringList({"one.jpg", "folder/three.jpg"}));
    EXPECT_EQ(result.stoppedBy, FolderWalk::Stop::PhotoLimit);
    EXPECT_EQ(result.limits.photos, 2);
    EXPECT_TRUE(result.leftOut.isEmpty()) << "the search ended before it";
}

TEST(SearchForPhotos, ACancelledSearchBringsNoPhotos)
{
    const FileTree tree({"one.jpg", "folder/two.jpg"});
    FolderWalk walk;
    walk.Cancel();
    const PhotoSearchResult result = SearchForPhotos({tree.Path("one.jpg"), tree.Path("folder")}, walk);
    EXPECT_TRUE(result.photos.isEmpty());
    EXPECT_EQ(result.stoppedBy, FolderWalk::Stop::Cancelled);
}

} // namespace

// Old cameras and memory sticks name files in other encodings: a photo whose name is not
// UTF-8 is brought by its folder and taken when named by itself, and is read by the name
// it was brought by, which stands for the same bytes.
TEST(SearchForPhotos, APhotoWhoseNameIsNotUtf8IsBroughtAndRead)
{
    const Utf8Locale locale;
    TempFolder folder;
    const QString cafe = WritePhotosOfAnOldCamera(folder.path());
    ASSERT_FALSE(cafe.isEmpty());
    const QByteArray name = QFile::encodeName(cafe);
    const struct
    {
        const char* name;
        QStringList named;
        int photos;
    } cases[] = {
        {"its_folder", {folder.path()}, 2},
        {"by_itself", {cafe}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderWalk walk;
        const PhotoSearchResult result = SearchForPhotos(c.named, walk);
        ASSERT_EQ(result.photos.size(), c.photos);
        EXPECT_TRUE(result.leftOut.isEmpty());
        EXPECT_TRUE(result.photos.contains(cafe));
        for (const QString& path : result.photos) {
            SCOPED_TRACE(QFile::encodeName(path).toStdString());
            ImageIO io;
            EXPECT_NO_THROW(io.Load(path));
            EXPECT_EQ(io.storedWidth, TestJpegOptions{}.width);
        }
    }
    // The temporary folder is taken down by the toolkit's listing, which passes over it.
    ::unlink(name.constData());
}

/*
 * Tests dropped URLs through both steps of an intake: DroppedPaths turns them into paths, and
 * SearchForPhotos walks those paths and returns the photos together with what it left out. The
 * first test covers choice, order and the count of left-out entries. The second builds a drop from
 * raw bytes, to follow a file name that is not UTF-8 from the URL to a successful load.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <unistd.h>

#include "application/intake/FolderWalk.h"
#include "application/intake/SearchForPhotos.h"
#include "imaging/io/ImageIO.h"
#include "product/intake/DroppedPaths.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/Utf8Locale.h"

namespace {

// What a drop brings once its paths are searched, as the camera searches them.
TEST(DroppedPaths, BringPhotoFilesFirstThenTheFoldersPhotos)
{
    const FileTree tree({"A.JPG", "b.jpeg", "c.jpe", "d.png", "e.tif", "folder.jpg/inside.jpg", "album/x.jpg",
                         "album/notes.txt", "album/y.png", "album/nested/z.jpeg", "album/nested/deeper/w.JPG",
                         "other/o.jpg", "empty/"});
    const auto url = [&tree](const QString& name) { return QUrl::fromLocalFile(tree.Path(name)); };
    const struct
    {
        const char* name;
        QList<QUrl> drop;
        QStringList taken;
        // Dropped files of another kind are counted, so c.jpe, d.png and e.tif give 3. Files
        // passed over inside a dropped folder are not: album holds notes.txt and y.png, yet its
        // count is 0.
        int leftOut;
    } cases[] = {
        {"photo names in any case", {url("A.JPG"), url("b.jpeg")}, {"A.JPG", "b.jpeg"}, 0},
        {"other kinds of files bring nothing", {url("c.jpe"), url("d.png"), url("e.tif")}, {}, 3},
        {"a folder: its photos, then its sub-folders', nothing else",
         {url("album")},
         {"album/x.jpg", "album/nested/z.jpeg", "album/nested/deeper/w.JPG"},
         0},
        {"files before folders, whatever the drop's order",
         {url("other"), url("b.jpeg"), url("album/nested"), url("A.JPG")},
         {"b.jpeg", "A.JPG", "other/o.jpg", "album/nested/z.jpeg", "album/nested/deeper/w.JPG"},
         0},
        {"a folder named like a photo is searched, not taken", {url("folder.jpg")}, {"folder.jpg/inside.jpg"}, 0},
        {"empty folders and web addresses bring nothing", {url("empty"), QUrl("https://example.com/p.jpg"), QUrl()},
         {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new walk for each case, so that no case starts from the state of the one before.
        FolderWalk walk;
        const PhotoSearchResult result = SearchForPhotos(DroppedPaths(c.drop), walk);
        EXPECT_EQ(tree.Relative(result.photos), c.taken);
        EXPECT_EQ(result.leftOut.size(), c.leftOut);
    }
}

// A drop names its files by their bytes, percent-escaped (text/uri-list): a photo whose name
// is not UTF-8 (an old camera's or a memory stick's "caf\xE9.jpg") is brought by those
// bytes, alone or with its folder, and read.
TEST(DroppedPaths, APhotoWhoseNameIsNotUtf8IsBroughtByItsBytesAndRead)
{
    // Set up before any path is encoded, since QFile::encodeName and its reverse depend on the
    // locale on some Qt builds.
    const Utf8Locale locale;
    TempFolder folder;
    const QString cafe = WritePhotosOfAnOldCamera(folder.path());
    // An empty path means the photos could not be written, and nothing below would have a file to
    // find.
    ASSERT_FALSE(cafe.isEmpty());
    // The slash is exempt from escaping, so the path keeps its separators while other special
    // characters of the folder's name are escaped.
    const QByteArray folderUrl = "file://" + QUrl::toPercentEncoding(QFile::encodeName(folder.path()), "/");
    const struct
    {
        const char* name;
        QByteArray uriList;
        // The raw text/uri-list data, one URL to a line ended by CR LF.
        int photos;
    } cases[] = {
        {"the_photo", folderUrl + "/caf%E9.jpg\r\n", 1},
        {"its_folder", folderUrl + "\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData drop;
        // Set as raw data rather than with setUrls, so that Qt parses the escaped byte %E9 itself,
        // as it does for a drop from another program.
        drop.setData(QStringLiteral("text/uri-list"), c.uriList);
        FolderWalk walk;
        const PhotoSearchResult result = SearchForPhotos(DroppedPaths(drop.urls()), walk);
        ASSERT_EQ(result.photos.size(), c.photos);
        EXPECT_TRUE(result.leftOut.isEmpty());
        // The path must equal the one the photo was written under, not merely look like it.
        EXPECT_TRUE(result.photos.contains(cafe));
        for (const QString& path : result.photos) {
            // Loading proves that the path still leads to the file; a name with a replaced
            // character would be listed but could not be opened.
            ImageIO io;
            EXPECT_NO_THROW(io.Load(path)) << QFile::encodeName(path).toStdString();
        }
    }
    ::unlink(QFile::encodeName(cafe).constData());
}

} // namespace

#include <gtest/gtest.h>

#include "application/intake/FolderWalk.h"
#include "application/intake/SearchForPhotos.h"
#include "product/intake/DroppedPaths.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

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
        FolderWalk walk;
        const PhotoSearchResult result = SearchForPhotos(DroppedPaths(c.drop), walk);
        EXPECT_EQ(tree.Relative(result.photos), c.taken);
        EXPECT_EQ(result.leftOut.size(), c.leftOut);
    }
}

} // namespace

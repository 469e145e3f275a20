/*
 * Tests which photo paths a list of dropped URLs yields and in what order, against a real tree of
 * files. Each case maps names to local URLs, collects the photos and compares them, relative to
 * the tree, as an ordered list.
 */
#include <gtest/gtest.h>

#include "product/intake/CollectDroppedPhotos.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

namespace {

TEST(CollectDroppedPhotos, TakesPhotoFilesFirstThenTheFoldersPhotos)
{
    // Only .jpg and .jpeg count as photos, in any case. The tree also holds a folder whose name
    // ends in .jpg, so a check of the name alone would take it for a photo.
    const FileTree tree({"A.JPG", "b.jpeg", "c.jpe", "d.png", "e.tif", "folder.jpg/inside.jpg", "album/x.jpg",
                         "album/notes.txt", "album/y.png", "album/nested/z.jpeg", "album/nested/deeper/w.JPG",
                         "other/o.jpg", "empty/"});
    const auto url = [&tree](const QString& name) { return QUrl::fromLocalFile(tree.Path(name)); };
    const struct
    {
        const char* name;
        QList<QUrl> drop;
        QStringList taken;
    } cases[] = {
        {"photo names in any case", {url("A.JPG"), url("b.jpeg")}, {"A.JPG", "b.jpeg"}},
        {"other kinds of files bring nothing", {url("c.jpe"), url("d.png"), url("e.tif")}, {}},
        {"a folder: its photos, then its sub-folders', nothing else",
         {url("album")},
         {"album/x.jpg", "album/nested/z.jpeg", "album/nested/deeper/w.JPG"}},
        {"files before folders, whatever the drop's order",
         {url("other"), url("b.jpeg"), url("album/nested"), url("A.JPG")},
         {"b.jpeg", "A.JPG", "other/o.jpg", "album/nested/z.jpeg", "album/nested/deeper/w.JPG"}},
        {"a folder named like a photo is searched, not taken", {url("folder.jpg")}, {"folder.jpg/inside.jpg"}},
        {"missing files, empty folders and web addresses bring nothing",
         {url("gone.jpg"), url("empty"), QUrl("https://example.com/p.jpg"), QUrl()},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is of lists, so a wrong order fails as well as a wrong choice.
        EXPECT_EQ(tree.Relative(CollectDroppedPhotos(c.drop)), c.taken);
    }
}

} // namespace

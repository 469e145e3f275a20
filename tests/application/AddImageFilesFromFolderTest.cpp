/*
 * Runs the folder scan on small trees made for each case and compares the paths it adds, relative
 * to the tree, with an exact list, so order and duplicates count as much as content.
 * HasPhotoSuffix is checked apart, on bare strings with no files behind them.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "application/AddImageFilesFromFolder.h"
#include "support/FileTree.h"

namespace {

// The photos found below the tree, relative to it; every path found must be absolute.
QStringList Scan(const FileTree& tree)
{
    QStringList found;
    AddImageFilesFromFolder(found, tree.Path());
    for (const QString& path : found)
        EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    return tree.Relative(found);
}

TEST(AddImageFilesFromFolder, WalksDepthFirstByNameAndTakesOnlyPhotos)
{
    // A linked folder is listed under each of its paths, so r.jpg is expected twice, through
    // "link" and through "real". A link that leads back to a folder being walked adds nothing,
    // which is what ends the loop.
    const struct
    {
        const char* name;
        QStringList tree;
        QStringList found;
    } cases[] = {
        {"own photos first, then sub-folders, by name without case",
         {"b.jpg", "A.jpeg", "sub/c.jpg", "Sub2/d.JPG"},
         {"A.jpeg", "b.jpg", "sub/c.jpg", "Sub2/d.JPG"}},
        {"nested folders", {"x/y/z/deep.jpg", "x/y/mid.jpeg", "x/top.jpg"}, {"x/top.jpg", "x/y/mid.jpeg", "x/y/z/deep.jpg"}},
        {"other files and hidden ones left out",
         {"photo.tif", "photo.jpe", "photo", "notes.txt", ".hidden.jpg", ".cache/in.jpg", "kept.Jpeg"},
         {"kept.Jpeg"}},
        {"a folder named like a photo is a folder", {"album.jpg/inside.jpg"}, {"album.jpg/inside.jpg"}},
        {"a linked folder is followed", {"real/r.jpg", "link->real"}, {"link/r.jpg", "real/r.jpg"}},
        {"a link back into the tree ends the loop", {"a/p.jpg", "a/back->.", "a/b/q.jpg", "a/b/up->a"},
         {"a/p.jpg", "a/b/q.jpg"}},
        {"an empty folder", {"empty/"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileTree tree(c.tree);
        EXPECT_EQ(Scan(tree), c.found);
    }
}

TEST(AddImageFilesFromFolder, AMissingFolderAddsNothing)
{
    const FileTree tree{QStringList()};
    // The entry put in beforehand shows that the scan appends to the caller's list and does not
    // clear it, even when it finds nothing.
    QStringList found{"kept"};
    AddImageFilesFromFolder(found, tree.Path("missing"));
    EXPECT_EQ(found, QStringList{"kept"});
}

TEST(HasPhotoSuffix, OnlyTheLastSuffixCountsInAnyCase)
{
    // The text alone decides: "jpg" has no dot and "folder.jpg/" ends in a slash, so both fail,
    // while "y.tar.jpeg" passes by its last suffix.
    const struct
    {
        const char* path;
        bool photo;
    } cases[] = {
        {"a.jpg", true},   {"A.JPG", true},      {"b.Jpeg", true},   {"/x/y.tar.jpeg", true},
        {"c.jpe", false},  {"d.png", false},     {"e.tif", false},   {"jpg", false},
        {"f.jpg.png", false}, {"folder.jpg/", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasPhotoSuffix(c.path), c.photo) << c.path;
}

} // namespace

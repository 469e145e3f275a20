#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>

#include "application/intake/AddImageFilesFromFolder.h"
#include "application/intake/FolderWalk.h"
#include "support/FileTree.h"
#include "support/PhotoFileNames.h"
#include "support/QtPrinters.h"

namespace {

// The photos found below the tree, relative to it; every path found must be absolute.
QStringList Scan(const FileTree& tree, FolderWalk& walk, const QString& folder = QString())
{
    QStringList found;
    AddImageFilesFromFolder(found, tree.Path(folder), walk);
    for (const QString& path : found)
        EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    return tree.Relative(found);
}

QStringList Scan(const FileTree& tree)
{
    FolderWalk walk;
    return Scan(tree, walk);
}

// Level n holds two links to level n - 1, level 0 one photo: 2^levels ways to the photo.
QStringList DoubledLinks(int levels)
{
    QStringList entries{"L0/photo.jpg"};
    for (int level = 1; level <= levels; ++level)
        for (const char* link : {"a", "b"})
            entries << QStringLiteral("L%1/%2->L%3").arg(level).arg(link).arg(level - 1);
    return entries;
}

TEST(AddImageFilesFromFolder, WalksDepthFirstByNameAndTakesOnlyPhotos)
{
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
        {"a linked folder is walked once, by the first way to it", {"real/r.jpg", "link->real"}, {"link/r.jpg"}},
        {"a linked photo beside its file is taken once", {"a.jpg", "b.jpg->a.jpg"}, {"a.jpg"}},
        {"a link back into the tree ends the loop", {"a/p.jpg", "a/back->.", "a/b/q.jpg", "a/b/up->a"},
         {"a/p.jpg", "a/b/q.jpg"}},
        {"a link up out of the tree is not followed", {"p.jpg", "up->.."}, {"p.jpg"}},
        {"18 levels of doubled links: one photo, not 262,144", DoubledLinks(18), {"L0/photo.jpg"}},
        {"a pipe named like a photo is no photo", {"pipe.jpg|", "real.jpg"}, {"real.jpg"}},
        {"an empty folder", {"empty/"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileTree tree(c.tree);
        EXPECT_EQ(Scan(tree), c.found);
    }
}

// Walking the level with the links rather than the whole tree: its photo is still found once.
TEST(AddImageFilesFromFolder, DoubledLinksWalkEachFolderOnce)
{
    const FileTree tree(DoubledLinks(18));
    FolderWalk walk;
    EXPECT_EQ(Scan(tree, walk, "L18"), QStringList{"L18/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/photo.jpg"});
    EXPECT_EQ(walk.FoldersWalked(), 19);
}

// A link to the disk's root lies above every folder: following it would walk the whole disk.
TEST(AddImageFilesFromFolder, ALinkToTheRootOfTheDiskIsNotFollowed)
{
    const FileTree tree({"p.jpg", "root->/", "sub/system->/usr/.."});
    FolderWalk walk;
    EXPECT_EQ(Scan(tree, walk), QStringList{"p.jpg"});
    EXPECT_EQ(walk.FoldersWalked(), 2);
    EXPECT_EQ(walk.StoppedBy(), FolderWalk::Stop::None);
}

TEST(AddImageFilesFromFolder, NamesOfPhotosThatAreNoFilesAreLeftOutAndSaid)
{
    const FileTree tree({"a/pipe.jpg|", "a/broken.jpg->gone.jpg", "a/ok.jpg"});
    FolderWalk walk;
    EXPECT_EQ(Scan(tree, walk), QStringList{"a/ok.jpg"});
    EXPECT_EQ(tree.Relative(walk.LeftOut()), QStringList({"a/broken.jpg", "a/pipe.jpg"}));
}

// The walk stops at its limits and says which; reaching a limit exactly is no stop.
TEST(AddImageFilesFromFolder, StopsAtItsLimits)
{
    const struct
    {
        const char* name;
        QStringList tree;
        FolderWalk::Limits limits;
        QStringList found;
        FolderWalk::Stop stop;
    } cases[] = {
        {"photos up to the limit", {"1.jpg", "2.jpg", "3.jpg"}, {3, 10}, {"1.jpg", "2.jpg", "3.jpg"},
         FolderWalk::Stop::None},
        {"one photo more", {"1.jpg", "2.jpg", "3.jpg", "s/4.jpg"}, {3, 10}, {"1.jpg", "2.jpg", "3.jpg"},
         FolderWalk::Stop::PhotoLimit},
        {"folders up to the limit", {"1.jpg", "a/2.jpg", "b/3.jpg"}, {10, 3}, {"1.jpg", "a/2.jpg", "b/3.jpg"},
         FolderWalk::Stop::None},
        {"one folder more", {"1.jpg", "a/2.jpg", "b/3.jpg", "c/4.jpg"}, {10, 3}, {"1.jpg", "a/2.jpg", "b/3.jpg"},
         FolderWalk::Stop::FolderLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileTree tree(c.tree);
        FolderWalk walk(c.limits);
        EXPECT_EQ(Scan(tree, walk), c.found);
        EXPECT_EQ(walk.StoppedBy(), c.stop);
    }
}

TEST(AddImageFilesFromFolder, ACancelledWalkAddsNothingMore)
{
    const FileTree tree({"1.jpg", "a/2.jpg"});
    FolderWalk walk;
    walk.Cancel();
    EXPECT_TRUE(Scan(tree, walk).isEmpty());
    EXPECT_EQ(walk.StoppedBy(), FolderWalk::Stop::Cancelled);
}

TEST(AddImageFilesFromFolder, AMissingFolderAddsNothing)
{
    const FileTree tree{QStringList()};
    QStringList found{"kept"};
    FolderWalk walk;
    AddImageFilesFromFolder(found, tree.Path("missing"), walk);
    EXPECT_EQ(found, QStringList{"kept"});
}

// A folder brings the files whose names name a photo, as the file dialogs show them
// (PhotoFileNames): in any case, by a name that is not UTF-8 too; hidden ones are skipped,
// and names of photos that are no files are left out and said.
TEST(AddImageFilesFromFolder, TakesTheFilesWhoseNamesNamePhotos)
{
    const PhotoFileNamesFolder folder;
    FolderWalk walk;
    QStringList found;
    AddImageFilesFromFolder(found, folder.Path(), walk);
    QStringList names;
    for (const QString& path : found)
        names << QFileInfo(path).fileName();
    QStringList expected = PhotoFileNamesFolder::Names(&PhotoFileName::found);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    QStringList leftOut;
    for (const QString& path : walk.LeftOut())
        leftOut << QFileInfo(path).fileName();
    EXPECT_EQ(leftOut, QStringList({"broken.jpg", "pipe.jpg"}));
}

} // namespace

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QPushButton>
#include <QTest>

#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/startup/AddImageFilesFromFolder.h"
#include "host/startup/PhotoIntake.h"
#include "host/window/MainWindow.h"

namespace {

// A tree of files and folders below a private folder; links are "name->target".
class Tree
{
public:
    explicit Tree(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            const QString path = root.filePath(entry.section("->", 0, 0));
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (entry.contains("->"))
                QFile::link(root.filePath(entry.section("->", 1)), path);
            else if (entry.endsWith('/'))
                QDir().mkpath(path);
            else
                root.writeFile(entry, "x");
        }
    }
    QString Path(const QString& name = QString()) const { return name.isEmpty() ? root.path() : root.filePath(name); }
    // Paths found below the tree, relative to it.
    QStringList Scan(const QString& folder = QString()) const
    {
        QStringList found;
        AddImageFilesFromFolder(found, Path(folder));
        QStringList relative;
        for (const QString& path : found) {
            EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
            relative << QDir(root.path()).relativeFilePath(path);
        }
        return relative;
    }

private:
    TempFolder root;
};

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
        {"a linked folder is followed", {"real/r.jpg", "link->real"}, {"link/r.jpg", "real/r.jpg"}},
        {"a link back into the tree ends the loop", {"a/p.jpg", "a/back->.", "a/b/q.jpg", "a/b/up->a"},
         {"a/p.jpg", "a/b/q.jpg"}},
        {"an empty folder", {"empty/"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree(c.tree);
        EXPECT_EQ(tree.Scan(), c.found);
    }
}

TEST(AddImageFilesFromFolder, AMissingFolderAddsNothing)
{
    const Tree tree{QStringList()};
    QStringList found{"kept"};
    AddImageFilesFromFolder(found, tree.Path("missing"));
    EXPECT_EQ(found, QStringList{"kept"});
}

// Arguments: folders are searched, photo names are taken as given (existing or not), the
// rest is left out; any argument at all means the command line brought the photos.
TEST(PhotoIntake, TheCommandLineTakesFoldersAndPhotoNames)
{
    const Tree tree({"folder/in.jpg", "folder/in.tif", "Photo.JPG", "photo.Jpeg", "photo.tif", "photo.jpe"});
    const struct
    {
        const char* name;
        QStringList arguments;
        QStringList pending;
        bool fromCommandLine;
    } cases[] = {
        {"no arguments", {}, {}, false},
        {"nothing usable still counts as a command line", {tree.Path("photo.tif"), "--x"}, {}, true},
        {"photo names in any case, as given", {"Photo.JPG", tree.Path("photo.Jpeg"), tree.Path("photo.jpe")},
         {"Photo.JPG", tree.Path("photo.Jpeg")}, true},
        {"a missing photo waits to fail when it loads", {"gone/missing.jpg"}, {"gone/missing.jpg"}, true},
        {"a folder and a photo in it, both", {tree.Path("folder"), tree.Path("folder/in.jpg")},
         {tree.Path("folder/in.jpg"), tree.Path("folder/in.jpg")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHostAdapter host;
        MainWindow window(&host);
        TakeCommandLine(c.arguments, window);
        EXPECT_EQ(window.GetFileNames(), c.pending);
        EXPECT_EQ(window.findChild<QPushButton*>("addFilesButton")->isHidden(), c.fromCommandLine);
    }
}

// A file-open event can come while the dialog runs: its photos reach the host as soon as
// a dialog listens, like a second start's.
TEST(PhotoIntake, AFileOpenEventHandsItsPhotosToTheRunningDialog)
{
    const Tree tree({"folder/a.jpg", "folder/b.jpeg", "single.jpg"});
    StandaloneHostAdapter host;
    MainWindow window(&host);
    ScriptedDialog listening(nullptr);
    host.ConnectPyramidCompleted(&listening);

    QFileOpenEvent folderEvent(tree.Path("folder"));
    EXPECT_TRUE(TakeFileOpenEvent(folderEvent, &window));
    QFileOpenEvent photoEvent(tree.Path("single.jpg"));
    EXPECT_TRUE(TakeFileOpenEvent(photoEvent, &window));
    QFileOpenEvent otherEvent(tree.Path("notes.txt"));
    EXPECT_TRUE(TakeFileOpenEvent(otherEvent, &window));
    EXPECT_TRUE(window.findChild<QPushButton*>("addFilesButton")->isHidden());

    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() == 3; }, 1000));
    QStringList added;
    for (int id : host.GetImageIds())
        added << host.GetImageRecord(id).fileName;
    EXPECT_EQ(added, QStringList({tree.Path("folder/a.jpg"), tree.Path("folder/b.jpeg"), tree.Path("single.jpg")}));

    // Without a window the event is consumed and its photo dropped.
    EXPECT_TRUE(TakeFileOpenEvent(photoEvent, nullptr));
}

} // namespace

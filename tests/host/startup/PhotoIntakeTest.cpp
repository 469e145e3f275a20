#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QPushButton>
#include <QTest>

#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/startup/PhotoIntake.h"
#include "host/window/MainWindow.h"
#include "support/FileTree.h"

namespace {

// Arguments: folders are searched, photo names are taken as given (existing or not), the
// rest is left out; any argument at all means the command line brought the photos.
TEST(PhotoIntake, TheCommandLineTakesFoldersAndPhotoNames)
{
    const FileTree tree({"folder/in.jpg", "folder/in.tif", "Photo.JPG", "photo.Jpeg", "photo.tif", "photo.jpe"});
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
    const FileTree tree({"folder/a.jpg", "folder/b.jpeg", "single.jpg"});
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

    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() == 3; }, 10000));
    QStringList added;
    for (int id : host.GetImageIds())
        added << host.GetImageRecord(id).fileName;
    EXPECT_EQ(added, QStringList({tree.Path("folder/a.jpg"), tree.Path("folder/b.jpeg"), tree.Path("single.jpg")}));

    // Without a window the event is consumed and its photo dropped.
    EXPECT_TRUE(TakeFileOpenEvent(photoEvent, nullptr));
}

} // namespace

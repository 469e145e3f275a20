#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "application/intake/PhotoSearchRun.h"
#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/startup/PhotoIntake.h"
#include "host/window/MainWindow.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"

namespace {

// The file names of the host's photos, in the order of their ids.
QStringList HostPhotos(StandaloneHostAdapter& host)
{
    QStringList names;
    for (int id : host.GetImageIds())
        names << host.GetImageRecord(id).fileName;
    return names;
}

void WaitForTheSearch(MainWindow& window)
{
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.PhotoSearch().IsBusy(); }, 10000));
    QTest::qWait(0);
}

// Arguments: folders are searched, photo names are taken (existing or not) made absolute,
// so a photo's record and its caption's tip name it whole, the rest is left out; any argument at all means the command line brought the photos. The
// search starts once the window knows it stays (it runs alone here).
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
        {"photo names in any case, made whole from where the program started",
         {"Photo.JPG", tree.Path("photo.Jpeg"), tree.Path("photo.jpe")},
         {QDir::current().absoluteFilePath("Photo.JPG"), tree.Path("photo.Jpeg")}, true},
        {"a missing photo waits to fail when it loads", {"gone/missing.jpg"},
         {QDir::current().absoluteFilePath("gone/missing.jpg")}, true},
        {"a folder and a photo in it, both", {tree.Path("folder"), tree.Path("folder/in.jpg")},
         {tree.Path("folder/in.jpg"), tree.Path("folder/in.jpg")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSession session;
        StandaloneHostAdapter host;
        MainWindow window(&host);
        TakeCommandLine(c.arguments, window);
        ASSERT_FALSE(window.IsAnotherInstanceRunning());
        WaitForTheSearch(window);
        EXPECT_EQ(window.GetFileNames(), c.pending);
        EXPECT_EQ(window.findChild<QPushButton*>("addFilesButton")->isHidden(), c.fromCommandLine);
    }
}

// Started with a picture of another kind, a folder without photos and a pipe named like a
// photo: the camera opens without a photo, and one message over it says what was left out
// and why; nothing is loaded, and the pipe is never opened (it would wait for ever).
TEST(PhotoIntake, WhatTheCommandLineLeftOutIsToldOnceTheDialogShows)
{
    const FileTree tree({"flower.png", "empty/", "pipe.jpg|"});
    PrivateSession session;
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    MainWindow window(&host);
    TakeCommandLine({tree.Path("flower.png"), tree.Path("empty"), tree.Path("pipe.jpg")}, window);
    ASSERT_FALSE(window.IsAnotherInstanceRunning());
    QTimer* retry = HandOverRetry(window);
    ASSERT_NE(retry, nullptr);
    QSignalSpy retried(retry, &QTimer::timeout);
    WaitForTheSearch(window);
    // A retry has come and found no dialog.
    ASSERT_TRUE(QTest::qWaitFor([&retried] { return !retried.isEmpty(); }, 10000));
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << "told before a dialog shows";

    ScriptedDialog listening(nullptr);
    host.ConnectPyramidCompleted(&listening);
    ASSERT_TRUE(QTest::qWaitFor([&dialogs] { return !dialogs.warnings.isEmpty(); }, 5000));
    EXPECT_EQ(dialogs.warnings.size(), 1);
    EXPECT_EQ(dialogs.titles.value(0), "Ombrel");
    EXPECT_EQ(dialogs.warnings.value(0).split('\n').mid(2),
              QStringList({tree.Path("flower.png") + ": not a JPEG photo",
                           tree.Path("empty") + ": no JPEG photo in this folder or its sub-folders",
                           tree.Path("pipe.jpg") + ": not a file that can be read (a pipe, a device or a broken link)"}));
    EXPECT_EQ(host.GetImageCount(), 0);
    // Nothing is left to hand over, so no retry is to come; a hand-over asked for now
    // tells nothing again.
    EXPECT_FALSE(retry->isActive());
    window.sendFilesToHostAdapter();
    EXPECT_EQ(dialogs.warnings.size(), 1) << "told once";
}

// Everything an intake leaves out is told in one message: what the search left out with
// the photos that then fail to load (a missing photo named on the command line), and two
// photos that cannot be read, though one fails well after the other.
TEST(PhotoIntake, OneMessageTellsEverythingAnIntakeLeftOut)
{
    const FileTree tree({"flower.png", "broken-1.jpg", "broken-2.jpg"});
    PrivateSession session;
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    QTimer* report = host.findChild<QTimer*>("loadFailureReport");
    ASSERT_NE(report, nullptr);

    {
        MainWindow window(&host);
        TakeCommandLine({tree.Path("missing.jpg"), tree.Path("flower.png")}, window);
        ASSERT_FALSE(window.IsAnotherInstanceRunning());
        ScriptedDialog listening(nullptr);
        host.ConnectPyramidCompleted(&listening);
        // As the camera does: the photo that arrives is loaded.
        const QMetaObject::Connection loading =
            QObject::connect(&host, &StandaloneHostAdapter::FilesAdded, [&host](QList<int> ids) {
                for (int id : ids)
                    host.SetCurrentImage(id, true);
            });
        ASSERT_TRUE(QTest::qWaitFor([&dialogs] { return !dialogs.warnings.isEmpty(); }, 10000));
        QObject::disconnect(loading);
        // Another look after the message: nothing more comes.
        QSignalSpy looked(report, &QTimer::timeout);
        report->start();
        ASSERT_TRUE(looked.wait(5000));
        ASSERT_EQ(dialogs.warnings.size(), 1) << dialogs.warnings.join("\n----\n").toStdString();
        const QString message = dialogs.warnings.first();
        EXPECT_TRUE(message.contains(tree.Path("flower.png") + ": not a JPEG photo")) << message.toStdString();
        EXPECT_TRUE(message.contains("Unable to load '" + tree.Path("missing.jpg") + "'")) << message.toStdString();
    }

    // The second photo is tried only after the first message would have been due.
    dialogs.warnings.clear();
    host.AddFiles({tree.Path("broken-1.jpg"), tree.Path("broken-2.jpg")});
    const QList<int> ids = host.GetImageIds();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_FALSE(host.SetCurrentImage(ids.first(), true));
    QSignalSpy looked(report, &QTimer::timeout);
    ASSERT_TRUE(looked.wait(5000));
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << "told before the other photo of the intake was tried";
    EXPECT_FALSE(host.SetCurrentImage(ids.last(), true));
    ASSERT_TRUE(QTest::qWaitFor([&dialogs] { return !dialogs.warnings.isEmpty(); }, 10000));
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_EQ(dialogs.warnings.first().count("cannot be opened: it is not a JPEG photo"), 2)
        << dialogs.warnings.first().toStdString();
}

// A file-open event can come while the dialog runs: its photos reach the host as soon as
// a dialog listens, like a second start's.
TEST(PhotoIntake, AFileOpenEventHandsItsPhotosToTheRunningDialog)
{
    const FileTree tree({"folder/a.jpg", "folder/b.jpeg", "single.jpg"});
    RecordingDialogService dialogs;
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
    EXPECT_EQ(HostPhotos(host),
              QStringList({tree.Path("folder/a.jpg"), tree.Path("folder/b.jpeg"), tree.Path("single.jpg")}));
    EXPECT_TRUE(QTest::qWaitFor([&dialogs] { return dialogs.warnings.size() == 1; }, 10000));
    EXPECT_TRUE(dialogs.warnings.value(0).endsWith(tree.Path("notes.txt") + ": there is no such file or folder"));

    // Without a window the event is consumed and its photo dropped.
    EXPECT_TRUE(TakeFileOpenEvent(photoEvent, nullptr));
}

} // namespace

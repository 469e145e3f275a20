#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>

#include "application/intake/PhotoSearchRun.h"
#include "application/intake/SearchForPhotos.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

namespace {

// A search that goes on until it is told to stop, as one through a whole disk would.
PhotoSearchResult EndlessSearch(const QStringList&, FolderWalk& walk)
{
    while (!walk.Stopped())
        QThread::msleep(5);
    PhotoSearchResult result;
    result.photos << "found before the end.jpg";
    result.stoppedBy = walk.StoppedBy();
    return result;
}

// Searches run on a thread of their own, one after the other, each ending in its turn.
TEST(PhotoSearchRun, SearchesOffTheGuiThreadInTheOrderAskedFor)
{
    const FileTree tree({"first/a.jpg", "second/b.jpg"});
    std::atomic<bool> onTheGuiThread{false};
    QThread* gui = QThread::currentThread();
    PhotoSearchRun run(nullptr, FolderWalk::DefaultLimits, [&](const QStringList& paths, FolderWalk& walk) {
        if (QThread::currentThread() == gui)
            onTheGuiThread = true;
        return SearchForPhotos(paths, walk);
    });
    QStringList finished;
    QObject::connect(&run, &PhotoSearchRun::Finished,
                     [&](const PhotoSearchResult& result) { finished << tree.Relative(result.photos); });
    run.Start({tree.Path("first")});
    run.Start({tree.Path("second")});
    EXPECT_TRUE(run.IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 10000));
    EXPECT_EQ(finished, QStringList({"first/a.jpg", "second/b.jpg"}));
    EXPECT_FALSE(onTheGuiThread);
    EXPECT_FALSE(run.IsBusy());
}

// What a search's end leads to may start more searches before it returns: the message
// about it runs events, in which later starts hand over their paths. The first of them
// runs; the others wait for it, and none is dropped or started over it.
TEST(PhotoSearchRun, SearchesAskedForAsOneEndsWaitForEachOther)
{
    std::atomic<bool> released{false};
    std::atomic<bool> slowStarted{false};
    // Each search's start (+) and end (-), as the searching thread saw them.
    std::mutex loggedLock;
    QStringList logged;
    const auto log = [&](const QString& step) {
        const std::lock_guard<std::mutex> hold(loggedLock);
        logged << step;
    };
    PhotoSearchRun run(nullptr, FolderWalk::DefaultLimits, [&](const QStringList& paths, FolderWalk&) {
        log('+' + paths.first());
        if (paths == QStringList({"slow"})) {
            slowStarted = true;
            while (!released)
                QThread::msleep(5);
        }
        PhotoSearchResult result;
        result.photos << paths.first() + ".jpg";
        log('-' + paths.first());
        return result;
    });
    QStringList finished;
    QObject::connect(&run, &PhotoSearchRun::Finished, [&](const PhotoSearchResult& result) {
        finished << result.photos;
        if (result.photos == QStringList({"first.jpg"})) {
            run.Start({"slow"});
            run.Start({"last"});
        }
    });
    run.Start({"first"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 10000));
    // The slow search is under way and holds the last one back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowStarted.load(); }, 10000));
    EXPECT_EQ(finished, QStringList({"first.jpg"}));
    EXPECT_TRUE(run.IsBusy());
    released = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.size() == 3; }, 10000));
    EXPECT_EQ(finished, QStringList({"first.jpg", "slow.jpg", "last.jpg"}));
    EXPECT_FALSE(run.IsBusy());
    const std::lock_guard<std::mutex> hold(loggedLock);
    EXPECT_EQ(logged, QStringList({"+first", "-first", "+slow", "-slow", "+last", "-last"}));
}

// A search that lasts shows its progress, over the user's window once that is up (a modal
// window would block it elsewhere); Cancel stops it, and it brings nothing.
TEST(PhotoSearchRun, ALongSearchShowsItsProgressAndCancelStopsIt)
{
    PhotoSearchRun run(nullptr, FolderWalk::DefaultLimits, EndlessSearch);
    QWidget camera;
    QWidget* cameraUp = nullptr;
    run.SetProgressParent([&cameraUp] { return cameraUp; });
    QSignalSpy finished(&run, &PhotoSearchRun::Finished);
    run.Start({"/"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.ProgressWindow() && run.ProgressWindow()->isVisible(); }, 10000));
    QProgressDialog* progress = run.ProgressWindow();
    EXPECT_EQ(progress->parentWidget(), nullptr);
    camera.show();
    cameraUp = &camera;
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->parentWidget() == &camera && progress->isVisible(); }, 10000));
    EXPECT_EQ(progress->windowTitle(), "Ombrel");
    EXPECT_TRUE(progress->labelText().startsWith("Looking for photos in")) << progress->labelText().toStdString();
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 10000));
    EXPECT_EQ(finished.at(0).at(0).value<PhotoSearchResult>().stoppedBy, FolderWalk::Stop::Cancelled);
    EXPECT_EQ(run.ProgressWindow(), nullptr);
}

// Gone while a search runs (the window closed): the search is stopped and waited for.
TEST(PhotoSearchRun, EndingTheRunStopsItsSearch)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    {
        PhotoSearchRun run(nullptr, FolderWalk::DefaultLimits, [&](const QStringList& paths, FolderWalk& walk) {
            started = true;
            const PhotoSearchResult result = EndlessSearch(paths, walk);
            stopped = true;
            return result;
        });
        run.Start({"/"});
        run.Start({"/never"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    }
    EXPECT_TRUE(stopped);
}

} // namespace

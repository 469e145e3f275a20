/*
 * Drives the main window through a run without a user: the run's state machine, the hand-over of
 * photos to the host, the progress display, Cancel and the ways photos come in. Scripted dialogs
 * return a chosen result, and a recording dialog service keeps the messages, questions and file
 * dialogs for the checks. Photos first wait in the window's own list and move to the host once a
 * dialog has been connected to it, so several tests depend on whether that connection exists. The
 * state machine and the retry timer advance only while events are handled, hence the waits between
 * an action and its checks.
 */
#include <gtest/gtest.h>

#include <QAbstractState>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/window/MainWindow.h"
#include "host/window/ProductMainWindow.h"
#include "support/PhotoFileNames.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"
#include "support/TestImageFiles.h"

namespace {

constexpr int ColorFilmType = 1;
constexpr int ProductType = 2;
// RunFilter answers this type with its general error even though the run test registers a scripted
// dialog under the same number, so that message does not come from a missing dialog.
constexpr int NoSuchFilterType = 99;

// Every render fails: the host claims a sample width no pipeline has.
class FailingRenderHost : public StandaloneHostAdapter
{
public:
    int GetBytesPerChannel() override { return 4; }
};

// The window of one run, with the states it went through in order.
class RunFixture
{
public:
    // The host is passed in and must outlive the fixture, whose window keeps working with it.
    explicit RunFixture(StandaloneHostAdapter& host) : window(&host)
    {
        host.SetMainWindow(&window, &window);
        // Connected before the event loop gets its first turn below; any later and the entry into
        // "initial" would be missing from visited.
        for (QAbstractState* state : window.RunStates().findChildren<QAbstractState*>())
            QObject::connect(state, &QAbstractState::entered, [this, state] { visited << state->objectName(); });
        QTest::qWait(0); // the machine starts with the event loop
    }

    template <typename T>
    T* Widget(const char* name)
    {
        // Gives null when the window has no child of that type and name, and the callers use the
        // result unchecked, so renaming a widget crashes these tests instead of failing an
        // expectation.
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    // What the run shows of the batch: the image progress and Cancel.
    bool ShowsProgress() { return !Widget<QLabel>("imageLabel")->isHidden() && !Widget<QPushButton>("cancelButton")->isHidden(); }

    SettingsSandbox settings;
    RecordingDialogService dialogs;
    ModalWindowCloser closer;
    MainWindow window;
    QStringList visited;
};

// The run's road from the dialog's result through the batch to the end, and what the
// user is told on the way. Failures are told before the machine reaches its end (which
// ends the program).
TEST(MainWindowRun, TheStateMachineFollowsTheDialogAndTheBatch)
{
    // One row is one complete run with a host and window of its own. The expected states show
    // where it leaves the road: only an accepted dialog leads through "processing", while a
    // rejected or failed one goes from "dialog" straight to "final".
    const struct
    {
        const char* name;
        int filterType;
        // 7 is neither QDialog::Accepted nor QDialog::Rejected, and the run must take such a
        // result as a failure, not as a cancel.
        int dialogResult;
        // Chooses the failing host. It shows only with at least one photo, since an accepted run
        // with nothing to render ends without an error.
        bool rendersFail;
        int photos;
        QStringList states;
        QStringList criticals;
        // True for the runs that reached "processing", even a failed one: the progress widgets are
        // not hidden again at the end.
        bool progressShownAfterwards;
    } cases[] = {
        {"cancelled", ColorFilmType, QDialog::Rejected, false, 0, {"initial", "dialog", "final"}, {}, false},
        {"accepted with nothing to render", ColorFilmType, QDialog::Accepted, false, 0,
         {"initial", "dialog", "processing", "final"}, {}, true},
        {"accepted and rendered", ColorFilmType, QDialog::Accepted, false, 1,
         {"initial", "dialog", "processing", "final"}, {}, true},
        {"accepted but the render fails", ColorFilmType, QDialog::Accepted, true, 1,
         {"initial", "dialog", "processing", "final"}, {"The operation failed."}, true},
        {"the dialog fails", ColorFilmType, 7, false, 0, {"initial", "dialog", "final"}, {"The operation failed."},
         false},
        {"out of memory", ColorFilmType, ScriptedDialog::OutOfMemory, false, 0, {"initial", "dialog", "final"},
         {"The operation failed."}, false},
        {"no dialog for the product yet", ProductType, QDialog::Accepted, false, 0,
         {"initial", "dialog", "final"}, {"The operation failed."}, false},
        {"no filter", NoSuchFilterType, QDialog::Accepted, false, 0, {"initial", "dialog", "final"},
         {"General error processing image.  Reinstalling the product may fix the problem. (2)"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHostAdapter plainHost;
        FailingRenderHost failingHost;
        // A reference, so that the override in FailingRenderHost takes effect.
        StandaloneHostAdapter& host = c.rendersFail ? failingHost : plainHost;
        RunFixture run(host);
        TempFolder photos;
        for (int i = 0; i < c.photos; ++i) {
            const QString path = photos.filePath(QStringLiteral("photo%1.jpg").arg(i));
            WriteTestJpeg(path, TestJpegOptions{});
            // Puts the photo on the window's pending list; it has to be there before RunFilter
            // starts the dialog that makes the hand-over possible.
            run.window.fileAdded(path);
        }
        // Starts as true so that the later check for false also proves that the dialog's callback
        // ran.
        bool addFilesEnabledInDialog = true;
        // For ProductType the dialog is registered under the other type on purpose: the run then
        // finds none for the type it was asked for, which is the case "no dialog for the product
        // yet".
        ScriptedDialogRegistration dialog(c.filterType == ProductType ? ColorFilmType : c.filterType, c.dialogResult,
                                          [&] { addFilesEnabledInDialog = run.Widget<QPushButton>("addFilesButton")->isEnabled(); });
        QSignalSpy finished(&run.window.RunStates(), &QStateMachine::finished);

        run.window.RunFilter(c.filterType);
        // Lets events the run has left in the queue be handled before the states are compared.
        QTest::qWait(0);

        EXPECT_EQ(run.visited, c.states);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(run.dialogs.criticals, c.criticals);
        EXPECT_EQ(run.ShowsProgress(), c.progressShownAfterwards);
        // Rows that never reach "processing" are left out, because in some of them no dialog opens
        // and the callback's flag says nothing.
        if (c.states.contains("processing")) {
            EXPECT_FALSE(addFilesEnabledInDialog);
            // The photos reached the host while the dialog ran.
            EXPECT_EQ(host.GetImageCount(), c.photos);
        }
        // A failed render names its photo.
        EXPECT_EQ(run.closer.reports.join("").contains("Failed rendering"), c.rendersFail);
    }
}

// RunFilter is not called here: making the window visible and letting events run has to be enough
// to bring the dialog up and the machine to its end.
TEST(MainWindowRun, TheProductWindowRunsTheProductFilterByItselfAndStaysOffTheScreen)
{
    StandaloneHostAdapter host;
    SettingsSandbox settings;
    RecordingDialogService dialogs;
    bool runButtonsHiddenInDialog = false;
    // The callback needs the window, but the dialog is registered before the window exists. The
    // pointer is captured by reference and set before the window is made visible.
    ProductMainWindow* window = nullptr;
    ScriptedDialogRegistration dialog(ProductType, QDialog::Rejected, [&] {
        runButtonsHiddenInDialog = window->findChild<QPushButton*>("runOmbrelButton")->isHidden()
                                   && window->findChild<QPushButton*>("runColorFilmButton")->isHidden();
    });
    ProductMainWindow productWindow(&host);
    window = &productWindow;
    host.SetMainWindow(window, window);
    QSignalSpy finished(&productWindow.RunStates(), &QStateMachine::finished);
    productWindow.setVisible(true);
    EXPECT_TRUE(productWindow.testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_FALSE(productWindow.windowIcon().isNull());

    EXPECT_TRUE(finished.wait(5000));
    EXPECT_TRUE(runButtonsHiddenInDialog);
    EXPECT_TRUE(dialogs.criticals.isEmpty());
}

TEST(MainWindowRun, PhotosFromTheCommandLineHideTheChoices)
{
    StandaloneHostAdapter host;
    SettingsSandbox settings;
    // A product window can start its filter without being asked, so a dialog stands ready;
    // Rejected ends such a run without a batch.
    ScriptedDialogRegistration dialog(ProductType, QDialog::Rejected);
    ProductMainWindow window(&host);
    window.AddedFilesFromCommandLine();
    for (const char* name : {"addFilesButton", "runOmbrelButton", "runColorFilmButton"})
        EXPECT_TRUE(window.findChild<QPushButton*>(name)->isHidden()) << name;
    QTest::qWait(0);
}

// The pending photos reach the host only once a dialog listens for them, and then all at
// once, in order.
TEST(MainWindowRun, PendingPhotosWaitForTheDialogInQuarterSecondSteps)
{
    StandaloneHostAdapter host;
    MainWindow window(&host);
    window.fileAdded("a.jpg");
    window.fileAdded("b.jpg");
    QTimer* retry = HandOverRetry(window);
    ASSERT_NE(retry, nullptr);
    // Set up before the first hand-over is asked for, so that the first timeout cannot be missed.
    QSignalSpy retried(retry, &QTimer::timeout);
    window.sendFilesToHostAdapter();
    // A retry finds no dialog: it hands nothing over and tries again.
    ASSERT_TRUE(QTest::qWaitFor([&retried] { return !retried.isEmpty(); }, 10000));
    EXPECT_TRUE(host.GetImageIds().isEmpty());
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(window.GetFileNames(), QStringList({"a.jpg", "b.jpg"}));

    ScriptedDialog listening(nullptr);
    // No second call to sendFilesToHostAdapter follows: the retry that is still running must
    // notice the dialog and deliver the photos.
    host.ConnectPyramidCompleted(&listening);
    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() == 2; }, 10000));
    EXPECT_EQ(host.GetImageRecord(0).fileName, "a.jpg");
    EXPECT_EQ(host.GetImageRecord(1).fileName, "b.jpg");
    EXPECT_TRUE(window.GetFileNames().isEmpty());
    // The hand-over empties the pending names but leaves the list the user sees as it was.
    EXPECT_EQ(window.findChild<QListWidget*>("fileList")->count(), 2);
}

// Once the dialog that listened is gone (the run goes on to its batch or its end), photos
// that a late search or start brings wait: nothing reaches the window that was.
TEST(MainWindowRun, PhotosFoundAfterTheDialogClosedWaitForTheNext)
{
    StandaloneHostAdapter host;
    MainWindow window(&host);
    {
        ScriptedDialog listening(nullptr);
        host.ConnectPyramidCompleted(&listening);
    }

    // Destroying the dialog at the end of the block must clear the host's receiver without any
    // call to disconnect it.
    EXPECT_EQ(host.PyramidReceiver(), nullptr);
    window.fileAdded("late.jpg");
    window.sendFilesToHostAdapter();
    EXPECT_TRUE(host.GetImageIds().isEmpty());
    EXPECT_EQ(window.GetFileNames(), QStringList({"late.jpg"}));
}

TEST(MainWindowProgress, ShowsTheHostsRenderProgressAndTheFileCount)
{
    StandaloneHostAdapter host;
    MainWindow window(&host);
    host.SetMainWindow(&window, &window);
    window.SetCurrentFileName("beach.jpg");
    auto* bar = window.findChild<QProgressBar*>("imageProgressBar");
    auto* label = window.findChild<QLabel*>("imageLabel");
    // With this range the bar's value can be read as a percentage.
    bar->setRange(0, 100);
    // The bar cuts the fraction off and the label rounds it: 0.999 is 99.9 percent, so the bar
    // stands at 99 while the text says 100%. The last row goes back to 0, so progress may also
    // fall, as it does when another photo begins.
    const struct
    {
        double fraction;
        int value;
        const char* text;
    } cases[] = {{0.5, 50, "50% complete processing beach.jpg"}, {0.999, 99, "100% complete processing beach.jpg"},
                 {0.0, 0, "0% complete processing beach.jpg"}};
    for (const auto& c : cases) {
        host.SetProgress(c.fraction);
        EXPECT_EQ(bar->value(), c.value) << c.fraction;
        EXPECT_EQ(label->text(), c.text);
    }

    window.SetFileCount(3);
    window.SetFilesProcessed(1);
    EXPECT_EQ(window.findChild<QLabel*>("filesLabel")->text(), "1 of 3 files processed");
    EXPECT_FALSE(window.findChild<QProgressBar*>("filesProgressBar")->isHidden());
    // With a single photo the bar for the files is hidden again, even after a larger count had
    // shown it.
    window.SetFileCount(1);
    EXPECT_TRUE(window.findChild<QProgressBar*>("filesProgressBar")->isHidden());
}

// Cancel asks only when the batch holds two photos or more; the request stays.
TEST(MainWindowCancel, AsksOnlyForSeveralPhotos)
{
    const struct
    {
        const char* name;
        int photos;
        QList<QMessageBox::StandardButton> answers;
        int questions;
        bool cancelled;
    } cases[] = {
        {"no batch yet", 0, {}, 0, true},
        {"one photo", 1, {}, 0, true},
        {"two photos, no", 2, {QMessageBox::No}, 1, false},
        {"two photos, yes", 2, {QMessageBox::Yes}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialogService dialogs;
        dialogs.answers = c.answers;
        StandaloneHostAdapter host;
        MainWindow window(&host);
        // Without this call the window knows of no batch, and Cancel must still be taken.
        if (c.photos > 0)
            window.SetFileCount(c.photos);
        window.cancelRender();
        EXPECT_EQ(dialogs.questions.size(), c.questions);
        EXPECT_EQ(window.IsAborted(), c.cancelled);
    }
}

TEST(MainWindowCancel, ClosingWithoutARenderClosesWithoutAQuestion)
{
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    MainWindow window(&host);
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST(MainWindowIntake, DropsTakeFilesNotFoldersAndBrowsingRemembersTheFolder)
{
    SettingsSandbox settings;
    RecordingDialogService dialogs;
    TempFolder folder;
    const QString photo = folder.filePath("photo.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    StandaloneHostAdapter host;
    MainWindow window(&host);

    QMimeData data;
    // The photo is named twice around a folder: the folder is left out, while the duplicate is
    // kept, giving two pending names.
    data.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(folder.path()), QUrl::fromLocalFile(photo)});
    // A drop reaches the window that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window.GetFileNames(), QStringList({photo, photo}));

    window.OnBrowseClicked(); // cancelled
    EXPECT_FALSE(QSettings().contains("BrowseDir"));
    // Neither file exists; the names are taken as the dialog returns them. They lie in different
    // folders to show that the first one's, "sub", is remembered.
    dialogs.openFiles = QStringList{folder.filePath("sub/x.jpg"), folder.filePath("y.jpg")};
    window.OnBrowseClicked();
    EXPECT_EQ(QSettings().value("BrowseDir").toString(), folder.filePath("sub"));
    // The first two names are those the drop left pending; browsing adds to them instead of
    // replacing them.
    EXPECT_EQ(window.GetFileNames().mid(2), dialogs.openFiles);
}

// The window's file dialog shows the photos a search for photos takes, and no other files.
TEST(MainWindowIntake, TheFileDialogShowsThePhotosASearchTakes)
{
    SettingsSandbox settings;
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    MainWindow window(&host);
    // No files are set for the recorder to return, so the dialog counts as cancelled and only its
    // filter matters.
    window.OnBrowseClicked();
    EXPECT_EQ(dialogs.fileDialogs, 1);
    EXPECT_TRUE(ShowsThePhotosAlone(dialogs.openFilter));
}

} // namespace

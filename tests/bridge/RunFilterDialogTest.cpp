/*
 * Runs the filter dialog through the bridge as a host would and checks the code that comes back,
 * the dialog class built for each filter type and the lifetime of the window's image resources.
 * RunFilterDialog blocks while the dialog is modal, so a ModalCloser is set up before each run
 * that is to show a window: its timer fires inside the modal event loop, finds the dialog and ends
 * it. The dialog factories are registered per filter type in state that outlives a single test, so
 * the fixture registers them before each case and restores them afterwards. The resource test
 * stands apart and controls the bridge's lifetime with nested scopes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <new>

#include "bridge/CreateFilterDialog.h"
#include "dialog/RegisterFilterDialogs.h"
#include "dialog/film/BlackAndWhiteDialog.h"
#include "dialog/film/ColorFilmDialog.h"
#include "support/FilterBridgeSandbox.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

namespace {

// Ends the modal run that is about to start, the way the user or a fault would, and
// remembers the dialog so that the test can see it destroyed afterwards. It waits for
// the dialog to become the modal window: events may be processed while it is shown.
class ModalCloser
{
public:
    // Must be constructed before the blocking call, because its ticks are delivered by the event
    // loop that call runs. The connection captures this and ends when poll is destroyed, so the
    // object has to stay where it is until the run is over.
    explicit ModalCloser(std::function<void(QDialog&)> close)
    {
        poll.setInterval(1);
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [this, close] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Not modal yet is the normal case for the first ticks, so the timer simply keeps
            // running until the limit.
            if (!dialog) {
                // A dialog that never turns modal fails the test instead of hanging it.
                if (clock.elapsed() > 3000) {
                    // Rejecting the visible dialogs lets the blocked call return. The close
                    // function is not called on this path and title stays empty, which is how a
                    // test can tell it from a normal end.
                    poll.stop();
                    for (QWidget* window : QApplication::topLevelWidgets()) {
                        if (auto* shown = qobject_cast<QDialog*>(window); shown && shown->isVisible())
                            shown->reject();
                    }
                }
                return;
            }
            // Polling stops before close is called, so a tick delivered while close processes
            // events cannot call it a second time.
            poll.stop();
            seen = dialog;
            // Copied now, since the dialog may no longer exist when the test compares the title.
            title = dialog->windowTitle();
            close(*dialog);
        });
        poll.start();
    }

    QTimer poll;
    QElapsedTimer clock;
    // QPointer turns null when the dialog is destroyed. It is also null when no dialog was ever
    // found, so a null here proves something only together with a title that is not empty.
    QPointer<QDialog> seen;
    QString title;
};

boost::shared_ptr<RunnableFilterDialog> ThrowOutOfMemory(QWidget*)
{
    throw std::bad_alloc();
}

boost::shared_ptr<RunnableFilterDialog> ThrowOther(QWidget*)
{
    throw std::runtime_error("broken");
}

class RunFilterDialogTest : public ::testing::Test
{
protected:
    // The run member is constructed before this body, so the sandbox with its bridge already
    // exists when the factories are registered.
    RunFilterDialogTest() { RegisterFilterDialogs(); }
    ~RunFilterDialogTest() override
    {
        // Back to what the program registers, whatever a case replaced.
        RegisterFilterDialogs();
        // Type 2 is cleared separately because one case puts a factory there, and the cases expect
        // that type to have no dialog at the start.
        RegisterFilterDialogFactory(2, nullptr);
    }

    // The 1 is the filter type, the same number under which the failure cases replace the factory.
    FilterBridgeSandbox run{1};
};

TEST_F(RunFilterDialogTest, TheEndOfTheRunBecomesItsResultAndTheDialogIsGone)
{
    // Qt's exec gives 1 for accept and 0 for reject while the bridge answers 0 and 1, so the two
    // codes are mapped and not passed on. 5 is neither of them and becomes -1.
    const struct
    {
        const char* name;
        std::function<void(QDialog&)> close;
        int result;
    } cases[] = {
        {"accepted", [](QDialog& d) { d.accept(); }, 0},
        {"cancelled", [](QDialog& d) { d.reject(); }, 1},
        {"an unexpected exec result", [](QDialog& d) { d.done(5); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new closer for each case, since its timer stops for good after the first dialog it
        // finds.
        ModalCloser closer(c.close);
        EXPECT_EQ(run.bridge->RunFilterDialog().Code(), c.result);
        // Has to come before the check of seen: without a dialog, seen would be null as well and
        // that check would pass without proving anything.
        ASSERT_FALSE(closer.title.isEmpty()) << "the dialog never ran modally";
        // The window was built before it ran.
        EXPECT_TRUE(closer.title.contains("Color Film")) << closer.title.toStdString();
        EXPECT_TRUE(closer.seen.isNull());
    }
}

TEST_F(RunFilterDialogTest, FailuresToMakeTheDialogBecomeResultsWithoutAWindow)
{
    // bad_alloc is told apart from other exceptions and gives -108, while a runtime_error and an
    // empty factory both end as -1. No exception may leave RunFilterDialog, or the case would
    // fail.
    const struct
    {
        const char* name;
        FilterDialogFactory factory;
        int result;
    } cases[] = {
        {"out of memory", ThrowOutOfMemory, -108},
        {"any other exception", ThrowOther, -1},
        {"no dialog registered for the filter", nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the factory of the sandbox's own filter type. The fixture's destructor puts the
        // regular one back.
        RegisterFilterDialogFactory(1, c.factory);
        EXPECT_EQ(run.bridge->RunFilterDialog().Code(), c.result);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(RunFilterDialogTest, EachFilterTypeGetsItsRegisteredDialogClass)
{
    // Builds the dialog without running it. The shared pointer destroys it on return, so the class
    // name is copied into a QString first, and an empty string stands for no dialog.
    const auto classOf = [](int type) {
        const boost::shared_ptr<RunnableFilterDialog> dialog = CreateFilterDialog(nullptr, type);
        return dialog ? QString(dialog->metaObject()->className()) : QString();
    };
    EXPECT_EQ(classOf(0), "BlackAndWhiteDialog");
    EXPECT_EQ(classOf(1), "ColorFilmDialog");
    // The product window registers itself from above; until it does there is nothing.
    EXPECT_EQ(classOf(2), QString());
    // A type that nobody registered gives a null dialog and not some default class.
    EXPECT_EQ(classOf(7), QString());
    // The same class now answers for type 2 as for type 1, which shows that the registered factory
    // alone decides what is built.
    RegisterFilterDialogFactory(2, [](QWidget* parent) {
        return boost::shared_ptr<RunnableFilterDialog>(new ColorFilmDialog(parent));
    });
    EXPECT_EQ(classOf(2), "ColorFilmDialog");
}

TEST_F(RunFilterDialogTest, TheHostsPyramidReachesTheRunningDialog)
{
    // A finished pyramid makes the running dialog drop the preview it is computing, once
    // that preview has run for a while (a redraw only just begun is left to finish).
    ManualClock clock;
    // Starts at -1 so that a callback that never ran differs from one that ran and saw no signal,
    // which would leave 0.
    int cancelled = -1;
    ModalCloser closer([&](QDialog& dialog) {
        clock.Advance(1000);
        // Attached after the clock has moved and just before the pyramid reports, so signals sent
        // earlier while the dialog opened are not counted.
        QSignalSpy spy(&dialog, SIGNAL(rerunFilterComingSoon()));
        emit run.host->Pyramid().PyramidCompleted();
        // Read before accept, so that a signal sent while the dialog closes cannot add to the
        // count.
        cancelled = spy.count();
        dialog.accept();
    });
    EXPECT_EQ(run.bridge->RunFilterDialog().Code(), 0);
    EXPECT_EQ(cancelled, 1);
}

} // namespace

TEST(FilterWindowResources, EveryImageIsThereWhileABridgeLivesAndGoneAfter)
{
    const struct
    {
        const char* path;
        QSize size;
    } images[] = {
        {":/corner.png", {16, 16}},
        {":/icons/transparent.png", {500, 500}},
        {":/icons/BatchThumbnailBase_Normal.png", {500, 500}},
        {":/icons/BatchThumbnailBase_Selected.png", {500, 500}},
        {":/icons/color_picker_menu_16_normal.png", {16, 16}},
        {":/icons/envelope_24_active.png", {24, 24}},
        {":/icons/envelope_24_normal.png", {24, 24}},
        {":/icons/eyedropper_16_normal.png", {16, 16}},
        {":/icons/eyedropper_black_16_normal.png", {16, 16}},
        {":/icons/eyedropper_gray_16_normal.png", {16, 16}},
        {":/icons/eyedropper_white_16_normal.png", {16, 16}},
        {":/icons/green_check_20_normal.png", {20, 20}},
        {":/icons/red_x_20_normal.png", {20, 20}},
        {":/icons/hand_24_active.png", {24, 24}},
        {":/icons/hand_24_normal.png", {24, 24}},
        {":/icons/help_24_active.png", {24, 24}},
        {":/icons/help_24_normal.png", {24, 24}},
        {":/icons/inpreview_24_active.png", {24, 24}},
        {":/icons/inpreview_24_normal.png", {24, 24}},
        {":/icons/magnifying_glass_24_active.png", {24, 24}},
        {":/icons/magnifying_glass_24_normal.png", {24, 24}},
        {":/icons/magnifying_glass_zoom_in_24_active.png", {24, 24}},
        {":/icons/magnifying_glass_zoom_in_24_normal.png", {24, 24}},
        {":/icons/magnifying_glass_zoom_out_24_active.png", {24, 24}},
        {":/icons/magnifying_glass_zoom_out_24_normal.png", {24, 24}},
        {":/icons/split_none_24_normal.png", {24, 24}},
        {":/icons/split_horizontal_AB_24_normal.png", {24, 24}},
        {":/icons/split_horizontal_BA_24_normal.png", {24, 24}},
        {":/icons/split_vertical_AB_24_normal.png", {24, 24}},
        {":/icons/split_vertical_BA_24_normal.png", {24, 24}},
        {":/cursors/magnifying_glass_zoom_in_16_cursor.png", {16, 16}},
        {":/cursors/magnifying_glass_zoom_out_16_cursor.png", {16, 16}},
        {":/cursors/arrow_16_cursor.png", {16, 16}},
    };
    {
        // The inner block bounds the bridge's life: it is destroyed at the closing brace, before
        // the checks that follow.
        FilterBridgeSandbox run(2);
        for (const auto& image : images) {
            SCOPED_TRACE(image.path);
            // A path that is not there loads as a null image of size 0 by 0, so the size check
            // catches missing pictures as well as wrong ones.
            const QImage loaded(QString::fromLatin1(image.path));
            EXPECT_EQ(loaded.size(), image.size);
            EXPECT_TRUE(loaded.hasAlphaChannel());
        }
    }
    // The filter window's pictures go with the bridge; the product's stay with the program.
    EXPECT_FALSE(QFile::exists(":/icons/hand_24_normal.png"));
    EXPECT_TRUE(QFile::exists(":/icons/transparent.png"));
    // A second bridge in the same process has to bring the pictures back, so registering them
    // cannot be something done only once per program.
    FilterBridgeSandbox again(1);
    EXPECT_TRUE(QFile::exists(":/icons/hand_24_normal.png"));
}

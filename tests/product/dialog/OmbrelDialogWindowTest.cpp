#include "product/dialog/ProductDialogFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "dialog/core/SavedScreens.h"
#include "dialog/preview/Preview.h"
#include "product/dialog/CameraWindowGeometry.h"

namespace {

class CameraWindowTest : public ProductDialogTest
{
protected:
    QRect Available() const { return dialog->screen()->availableGeometry(); }
    // The maximised camera covers the available area, or its minimum where that is larger.
    QRect Maximised() const
    {
        return QRect(Available().topLeft(), Available().size().expandedTo(dialog->minimumSize()));
    }
    QVariant WindowsState() const { return QSettings().value("WindowsState"); }
};

TEST_F(CameraWindowTest, DraggingThePictureMovesTheCamera)
{
    Open();
    const QPoint start = dialog->pos();
    const QPoint press = OnTheBody();
    const QPoint global = dialog->mapToGlobal(press);
    Mouse(QEvent::MouseButtonPress, press);
    Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + QPoint(30, -12));
    EXPECT_EQ(dialog->pos(), start + QPoint(30, -12));
    Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + QPoint(-5, 40));
    EXPECT_EQ(dialog->pos(), start + QPoint(-5, 40));
    Mouse(QEvent::MouseButtonRelease, press);
    Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + QPoint(100, 100));
    EXPECT_EQ(dialog->pos(), start + QPoint(-5, 40));
}

// Dragged off the screen, the camera stops where its title area (down to the foot of the
// strip) is still whole in height on the screen and a quarter of its width still shows:
// there is always picture left to take it back by.
TEST_F(CameraWindowTest, DraggedOffTheScreenTheCameraKeepsItsTitleAreaOnIt)
{
    Open();
    const QPoint start = dialog->pos();
    const QPoint press = OnTheBody();
    const QPoint global = dialog->mapToGlobal(press);
    const int title = CameraWindowGeometry::TitleAreaHeight(dialog->size());
    const QRect screen = Available();
    const struct
    {
        const char* name;
        QPoint by;
        QPoint kept;
    } drags[] = {
        {"up and to the left", {-3000, -3000}, {screen.left() - dialog->width() + dialog->width() / 4, screen.top()}},
        {"down and to the right", {3000, 3000},
         {screen.right() + 1 - dialog->width() / 4, screen.bottom() + 1 - title}},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, global);
        Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + drag.by);
        Mouse(QEvent::MouseButtonRelease, press);
        EXPECT_EQ(dialog->pos(), drag.kept);
        // Back where it started, as nothing stood in its way.
        Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, global + drag.by);
        Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + drag.by + (start - drag.kept));
        Mouse(QEvent::MouseButtonRelease, press);
        EXPECT_EQ(dialog->pos(), start);
    }
}

// A camera left where only a corner of it shows opens with its title area on the screen.
TEST_F(CameraWindowTest, AtStartACameraLeftMostlyOffTheScreenIsBroughtBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget left;
    left.setGeometry(QRect(screen.bottomRight() - QPoint(100, 40), QSize(800, 630)));
    sandbox.settings.Set("FilterDialog/screens", WriteSavedScreens(CurrentAvailableScreenAreas()));
    sandbox.settings.Set("FilterDialog/geometry", left.saveGeometry());
    Open();
    const QRect title(dialog->pos(), QSize(dialog->width(), CameraWindowGeometry::TitleAreaHeight(dialog->size())));
    const QRect shown = title.intersected(Available());
    EXPECT_EQ(shown.height(), title.height());
    EXPECT_GE(shown.width(), dialog->width() / 4);
}

// Presses that a key, the preview, the strip or the carousels passed on move nothing.
TEST_F(CameraWindowTest, OnlyThePictureItselfIsAHandle)
{
    Open(1);
    const QPoint start = dialog->pos();
    for (const QPoint press : {dialog->previewView->geometry().center(), Strip().geometry().center(),
                               dialog->carousels->geometry().center(), Button(CameraButtons::Random)->geometry().center()}) {
        Mouse(QEvent::MouseButtonPress, press);
        Mouse(QEvent::MouseMove, press, Qt::LeftButton, dialog->mapToGlobal(press) + QPoint(50, 50));
        Mouse(QEvent::MouseButtonRelease, press);
        EXPECT_EQ(dialog->pos(), start) << press.x() << "," << press.y();
    }
}

TEST_F(CameraWindowTest, TheSizeKeyAndADoubleClickMaximiseAndRestore)
{
    Open();
    const QRect before = dialog->geometry();
    Button(CameraButtons::SizeToggle)->click();
    EXPECT_TRUE(dialog->IsMaximised());
    EXPECT_TRUE(Button(CameraButtons::SizeToggle)->isChecked());
    EXPECT_EQ(dialog->geometry(), Maximised());
    EXPECT_EQ(WindowsState(), QVariant(true));

    Mouse(QEvent::MouseButtonDblClick, OnTheBody());
    EXPECT_FALSE(dialog->IsMaximised());
    EXPECT_FALSE(Button(CameraButtons::SizeToggle)->isChecked());
    EXPECT_EQ(dialog->geometry(), before);
    EXPECT_EQ(WindowsState(), QVariant(false));

    // A double click on a key is the key's, not the camera's.
    Mouse(QEvent::MouseButtonDblClick, Button(CameraButtons::Random)->geometry().center());
    EXPECT_FALSE(dialog->IsMaximised());
}

// A camera that starts maximised has no earlier place: restored, it takes the middle of
// the screen. Dragging it restores it only past four pixels, and it follows the cursor.
TEST_F(CameraWindowTest, DraggingAMaximisedCameraRestoresIt)
{
    sandbox.settings.Set("WindowsState", true);
    Open();
    ASSERT_TRUE(dialog->IsMaximised());
    EXPECT_TRUE(Button(CameraButtons::SizeToggle)->isChecked());
    const QRect maximised = dialog->geometry();
    const QPoint press = OnTheBody();
    const QPoint global = dialog->mapToGlobal(press);
    Mouse(QEvent::MouseButtonPress, press);
    Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + QPoint(4, -4));
    EXPECT_TRUE(dialog->IsMaximised());
    EXPECT_EQ(dialog->geometry(), maximised);

    Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + QPoint(5, 0));
    EXPECT_FALSE(dialog->IsMaximised());
    const QRect restored = CameraWindowGeometry::RestoredArea(Available());
    EXPECT_EQ(dialog->pos(), restored.topLeft());
    EXPECT_EQ(dialog->size(), restored.size().expandedTo(dialog->minimumSize()));
    Mouse(QEvent::MouseMove, press, Qt::LeftButton, global + QPoint(15, 7));
    EXPECT_EQ(dialog->pos(), restored.topLeft() + QPoint(10, 7));
}

// The grip: the camera follows only once the cursor rests more than 250 ms, or at release;
// a press and release without a move keeps the size.
TEST_F(CameraWindowTest, TheGripResizesAfterARestOrAtTheRelease)
{
    Open();
    dialog->resize(1000, 700);
    const QPoint grip = OnTheGrip();
    Mouse(QEvent::MouseButtonPress, grip);
    Mouse(QEvent::MouseButtonRelease, grip);
    EXPECT_EQ(dialog->size(), QSize(1000, 700));

    const CameraWindowGeometry::GripRatios ratios = CameraWindowGeometry::RatiosOfPress(dialog->size(), grip);
    Mouse(QEvent::MouseButtonPress, grip);
    const QPoint further = grip + QPoint(200, 100);
    Mouse(QEvent::MouseMove, further);
    dialog->CheckResize();
    EXPECT_EQ(dialog->size(), QSize(1000, 700));
    clock.Advance(250);
    dialog->CheckResize();
    EXPECT_EQ(dialog->size(), QSize(1000, 700));
    clock.Advance(1);
    dialog->CheckResize();
    EXPECT_EQ(dialog->size(), CameraWindowGeometry::GripSize(further, ratios));

    const QPoint smaller = grip - QPoint(150, 60);
    Mouse(QEvent::MouseMove, smaller);
    Mouse(QEvent::MouseButtonRelease, smaller);
    EXPECT_EQ(dialog->size(), CameraWindowGeometry::GripSize(smaller, ratios));

    // Never below the minimum.
    Mouse(QEvent::MouseButtonPress, OnTheGrip());
    Mouse(QEvent::MouseMove, QPoint(20, 20));
    Mouse(QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_EQ(dialog->size(), QSize(800, 630));
}

TEST_F(CameraWindowTest, TheGripShowsItselfPressedUnderTheCursor)
{
    Open();
    myPushButton* grip = Button(CameraButtons::ResizeGrip);
    Mouse(QEvent::MouseMove, OnTheGrip(), Qt::NoButton);
    EXPECT_TRUE(grip->isDown());
    EXPECT_EQ(dialog->cursor().shape(), Qt::SizeFDiagCursor);
    Mouse(QEvent::MouseMove, OnTheBody(), Qt::NoButton);
    EXPECT_FALSE(grip->isDown());
    EXPECT_EQ(dialog->cursor().shape(), Qt::OpenHandCursor);
}

// The grip sits in the window's corner: leaving the window straight from it releases it.
TEST_F(CameraWindowTest, LeavingTheWindowOverTheGripReleasesIt)
{
    Open();
    myPushButton* grip = Button(CameraButtons::ResizeGrip);
    Mouse(QEvent::MouseMove, OnTheGrip(), Qt::NoButton);
    ASSERT_TRUE(grip->isDown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dialog.get(), &leave);
    EXPECT_FALSE(grip->isDown());
    EXPECT_EQ(dialog->cursor().shape(), Qt::OpenHandCursor);
}

// Resized by hand, a maximised camera is no longer maximised, but the setting stays for
// the next start.
TEST_F(CameraWindowTest, ResizingAMaximisedCameraByTheGripKeepsTheSetting)
{
    Open();
    Button(CameraButtons::SizeToggle)->click();
    ASSERT_TRUE(dialog->IsMaximised());
    Mouse(QEvent::MouseButtonPress, OnTheGrip());
    Mouse(QEvent::MouseMove, OnTheGrip() - QPoint(10, 10));
    EXPECT_FALSE(dialog->IsMaximised());
    EXPECT_FALSE(Button(CameraButtons::SizeToggle)->isChecked());
    EXPECT_EQ(WindowsState(), QVariant(true));
    Mouse(QEvent::MouseButtonRelease, OnTheGrip() - QPoint(10, 10));
}

// The film windows keep their layout under the keys the camera's state uses too. What the
// camera has no control for (the split view, the settings column's tab and splitter) it
// neither takes from them nor writes over.
TEST_F(CameraWindowTest, TheFilmWindowsLayoutNeitherReachesTheCameraNorIsOverwrittenByIt)
{
    const QByteArray splitter = QByteArray::fromHex("000000ff00000001");
    sandbox.settings.Set("FilterDialog/ColorFilm/split mode", 3);
    sandbox.settings.Set("FilterDialog/ColorFilm/last tab", 2);
    sandbox.settings.Set("FilterDialog/SettingsTabSplitter", splitter);
    Open(1);
    EXPECT_EQ(dialog->preview->SplitMode(), SplitNone);
    dialog->unsavedChanges = false;
    dialog->OnDone();
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/ColorFilm/split mode"), QVariant(3));
    EXPECT_EQ(settings.value("FilterDialog/ColorFilm/last tab"), QVariant(2));
    EXPECT_EQ(settings.value("FilterDialog/SettingsTabSplitter"), QVariant(splitter));
    // Its own place it does keep.
    EXPECT_TRUE(settings.contains("FilterDialog/geometry"));
}

// A film window left maximised by the window manager: the camera takes the place it had
// before, not the maximised state its own size key cannot undo.
TEST_F(CameraWindowTest, AMaximisedFilmWindowOpensTheCameraUnmaximised)
{
    QWidget film;
    film.setGeometry(120, 90, 900, 700);
    film.setWindowState(Qt::WindowMaximized);
    sandbox.settings.Set("FilterDialog/screens", WriteSavedScreens(CurrentAvailableScreenAreas()));
    sandbox.settings.Set("FilterDialog/geometry", film.saveGeometry());
    Open();
    EXPECT_FALSE(dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    EXPECT_FALSE(dialog->IsMaximised());
    EXPECT_EQ(dialog->size(), QSize(900, 700));
}

} // namespace

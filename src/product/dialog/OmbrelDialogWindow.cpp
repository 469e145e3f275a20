// Moving, resizing and maximising the camera: a frameless window has no title bar or border
// to drag, so the picture itself is the handle and the grip in its corner the border.

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QSettings>
#include <QToolTip>
#include <cstdlib>

#include "application/Clock.h"
#include "controls/buttons/myPushButton.h"
#include "dialog/core/SavedScreens.h"
#include "product/dialog/CameraWindowGeometry.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/ProductWindowSettings.h"

namespace {

// While the grip is dragged the camera follows only once the cursor rests this long: each
// resize rescales the picture and every key.
constexpr qint64 GripRestMilliseconds = 250;
constexpr int ResizeCheckInterval = 100;
// A maximised camera stays put until the cursor has moved this far.
constexpr int RestoreDragDistance = 4;

} // namespace

bool OmbrelDialog::OnGrip(const QPoint& position) const
{
    return buttons[CameraButtons::ResizeGrip]->geometry().contains(position);
}

bool OmbrelDialog::OnCameraItself(const QPoint& position) const
{
    // The frame and the grip let mouse events through, so only the picture itself finds no
    // child; a press a key, the preview or a carousel passed on does.
    return rect().contains(position) && !childAt(position);
}

QRect OmbrelDialog::AvailableScreenArea() const
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = this->screen();
    return screen->availableGeometry();
}

void OmbrelDialog::mousePressEvent(QMouseEvent* event)
{
    moving = false;
    resizing = false;
    const CameraWindowGeometry::GripRatios ratios = CameraWindowGeometry::RatiosOfPress(size(), event->pos());
    widthRatio = ratios.width;
    heightRatio = ratios.height;
    if (OnGrip(event->pos())) {
        pendingSize = size();
        lastGripMove = -1;
        resizeCheckTimer.start(ResizeCheckInterval);
        resizing = true;
    } else if (OnCameraItself(event->pos())) {
        moving = true;
    }
    pressCursor = event->globalPos();
    pressWindow = pos();
}

void OmbrelDialog::ShowGripUnderPointer(bool under)
{
    myPushButton* grip = buttons[CameraButtons::ResizeGrip];
    if (under == grip->isDown())
        return;
    grip->setDown(under);
    setCursor(under ? Qt::SizeFDiagCursor : Qt::OpenHandCursor);
}

void OmbrelDialog::leaveEvent(QEvent* event)
{
    ColorFilmDialog::leaveEvent(event);
    // The grip lies in the window's corner: the pointer often leaves the window straight
    // from it, and no move inside the window follows to release it.
    if (!resizing)
        ShowGripUnderPointer(false);
}

void OmbrelDialog::mouseMoveEvent(QMouseEvent* event)
{
    ColorFilmDialog::mouseMoveEvent(event);
    ShowGripUnderPointer(OnGrip(event->pos()));

    if (moving) {
        const QPoint moved = event->globalPos() - pressCursor;
        if (!maximised) {
            MoveReachably(pressWindow + moved);
        } else if (std::abs(moved.x()) > RestoreDragDistance || std::abs(moved.y()) > RestoreDragDistance) {
            // Dragging a maximised camera restores it; it follows the cursor from here.
            toggleSize();
            pressCursor = event->globalPos();
            pressWindow = pos();
            maximised = false;
        }
    }
    if (resizing) {
        if (maximised) {
            // Resized by hand it is no longer maximised, but the next start still opens it so.
            maximised = false;
            buttons[CameraButtons::SizeToggle]->setChecked(false);
        }
        pendingSize = CameraWindowGeometry::GripSize(event->pos(), {widthRatio, heightRatio});
        lastGripMove = Clock::Current().MonotonicMilliseconds();
    }
}

void OmbrelDialog::CheckResize()
{
    const qint64 now = Clock::Current().MonotonicMilliseconds();
    if (lastGripMove >= 0 && now - lastGripMove <= GripRestMilliseconds)
        return;
    lastGripMove = now;
    resize(pendingSize);
}

void OmbrelDialog::mouseReleaseEvent(QMouseEvent*)
{
    if (resizing)
        resize(pendingSize);
    moving = false;
    buttons[CameraButtons::ResizeGrip]->setDown(false);
    resizing = false;
    resizeCheckTimer.stop();
}

void OmbrelDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnCameraItself(event->pos()))
        toggleSize();
}

void OmbrelDialog::toggleSize()
{
    const QRect available = AvailableScreenArea();
    if (maximised) {
        const QRect restored = geometryBeforeMaximising.isValid() ? geometryBeforeMaximising
                                                                  : CameraWindowGeometry::RestoredArea(available);
        resize(restored.size());
        MoveReachably(restored.topLeft());
    } else {
        geometryBeforeMaximising = geometry();
        resize(available.size());
        move(available.topLeft());
    }
    maximised = !maximised;
    buttons[CameraButtons::SizeToggle]->setChecked(maximised);
    QSettings().setValue(QLatin1String(ProductWindowSettings::WindowsState), maximised);
}

void OmbrelDialog::WatchScreens()
{
    // A screen that goes or shrinks (unplugged, its resolution or a panel changed) may
    // take the camera's title area with it. Looked at once the change has settled: the
    // screen going is announced while it is still listed.
    const auto lookAgain = [this] { QTimer::singleShot(0, this, &OmbrelDialog::KeepReachable); };
    const auto watch = [this, lookAgain](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, lookAgain);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
    connect(qApp, &QGuiApplication::screenRemoved, this, lookAgain);
}

void OmbrelDialog::moveEvent(QMoveEvent* event)
{
    ColorFilmDialog::moveEvent(event);
    // The window manager moves the camera too (a drag with a key held, a command, a
    // placement of its own): it is kept reachable whoever moved it. Its own drag keeps it
    // so as it goes.
    if (!moving)
        KeepReachable();
}

void OmbrelDialog::KeepReachable()
{
    MoveReachably(pos());
}

void OmbrelDialog::MoveReachably(const QPoint& topLeft)
{
    // A frameless window has nothing else to take it by: dragged off the screens, or put
    // back where a screen no longer reaches, it could be brought back only by the keyboard.
    move(CameraWindowGeometry::KeptReachable(QRect(topLeft, size()), CameraWindowGeometry::TitleAreaHeight(size()),
                                             CurrentAvailableScreenAreas()));
}

void OmbrelDialog::ShowGripToolTip(QHelpEvent* event)
{
    // The grip passes mouse events through, its own tool tip too: the window shows it.
    QToolTip::showText(event->globalPos(), OnGrip(event->pos()) ? tr("Press and drag to resize the camera") : QString());
}

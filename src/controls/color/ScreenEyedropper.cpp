/*
 * Runs a pick as an event filter on the whole application. Start installs the filter and the
 * override cursor, eventFilter reports moves and swallows presses, and the first button release
 * calls Stop before Released goes out. The active flag pairs the two, so what one Start sets up is
 * undone exactly once.
 */
#include "controls/color/ScreenEyedropper.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

// The cursor images are drawn with the dropper's tip in their lower left pixel.
const QPoint CursorHotSpot(0, 15);

} // namespace

ScreenEyedropper::ScreenEyedropper(QObject* parent) : QObject(parent) {}

ScreenEyedropper::~ScreenEyedropper()
{
    if (active)
        Stop();
}

bool ScreenEyedropper::IsAvailable()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows")
           || platform == QLatin1String("cocoa");
}

QString ScreenEyedropper::UnavailableReason()
{
    return tr("The eyedropper cannot read colours from the screen on this display system.");
}

QRgb ScreenEyedropper::PixelAt(const QPoint& globalPosition)
{
    QScreen* screen = QGuiApplication::screenAt(globalPosition);
    // A position on no screen, such as a gap between monitors of different heights, falls back to
    // the primary one.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !IsAvailable())
        return qRgb(0, 0, 0);
    // The grab takes coordinates relative to the screen: global x 2000 on a screen starting at
    // 1920 becomes 80.
    const QPoint onScreen = globalPosition - screen->geometry().topLeft();
    const QPixmap pixel = screen->grabWindow(0, onScreen.x(), onScreen.y(), 1, 1);
    return pixel.isNull() ? qRgb(0, 0, 0) : pixel.toImage().pixel(0, 0);
}

void ScreenEyedropper::Start(const QString& cursorImage, QWidget* pointerHolder)
{
    // Override cursors stack, and Stop restores only one, so a second Start during a pick must do
    // nothing.
    if (active)
        return;
    active = true;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(QCursor(QPixmap(cursorImage), CursorHotSpot.x(), CursorHotSpot.y()));
    if (pointerHolder && pointerHolder->isVisible()) {
        holder = pointerHolder;
        holder->grabMouse();
    }
}

void ScreenEyedropper::Stop()
{
    active = false;
    qApp->removeEventFilter(this);
    // The QPointer turns null if the widget is destroyed during the pick, and then there is no
    // grab to release.
    if (holder)
        holder->releaseMouse();
    holder.clear();
    QApplication::restoreOverrideCursor();
}

bool ScreenEyedropper::eventFilter(QObject* watched, QEvent* event)
{
    if (!active)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        emit Moved(static_cast<QMouseEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        const QPoint where = static_cast<QMouseEvent*>(event)->globalPos();
        // Stopping first clears active, so a slot connected to Released can start the next pick at
        // once.
        Stop();
        emit Released(where);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

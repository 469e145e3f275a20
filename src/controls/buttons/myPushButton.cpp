#include "controls/buttons/myPushButton.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int FlashDelay = 2000;
// A hover phase is short, the pause between the two flashes twice as long.
constexpr int HoverPhase = 100;
constexpr int NormalPhase = 200;
// How much of a disabled key shows: enough to find it, plainly not ready.
constexpr double DisabledOpacity = 0.35;
// The focus ring: a light line inside a dark one, so that it shows on the camera's light
// and dark parts alike.
constexpr int FocusRingWidth = 2;
const QColor FocusRingInner(255, 255, 255);
const QColor FocusRingOuter(20, 90, 200);

QImage ButtonImage(const QString& name, const char* variant)
{
    return QImage(QStringLiteral(":/buttons/%1%2.png").arg(name, QLatin1String(variant)));
}

} // namespace

myPushButton::myPushButton(QWidget* parent, const QString& name, const QString& toolTip, int x, int y,
                           bool checkable)
    : QToolButton(parent), anchorX(x), anchorY(y)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(toolTip);
    normalImage = ButtonImage(name, "");
    hoverImage = ButtonImage(name, "-hover");
    pressedImage = ButtonImage(name, "-pressed");
    if (checkable) {
        setCheckable(true);
        activeImage = ButtonImage(name, "-active");
        activeHoverImage = ButtonImage(name, "-active-hover");
    }
    flashTimer.setSingleShot(true);
    connect(&flashTimer, &QTimer::timeout, this, &myPushButton::flash);
    flashTimer.start(FlashDelay);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void myPushButton::flash()
{
    if (flashCount <= 0)
        return;
    // A button without its picture has nothing to blink; it stops at once rather than
    // waking every 200 ms for the rest of the run.
    if (normalImage.isNull())
        flashCount = 0;
    else
        --flashCount;
    update();
    if (flashCount > 0)
        flashTimer.start(flashCount % 2 ? HoverPhase : NormalPhase);
    else
        flashTimer.stop();
}

const QImage& myPushButton::Shown(const QImage& design, const QImage& scaled) const
{
    return scaledNormalImage.isNull() ? design : scaled;
}

const QImage& myPushButton::CurrentImage() const
{
    // While blinking, the blink alone decides, whatever the pointer or the check state.
    if (flashCount > 0)
        return flashCount % 2 ? Shown(hoverImage, scaledHoverImage) : Shown(normalImage, scaledNormalImage);
    // A button that is not checkable is never checked, so it never shows an active picture.
    const bool active = isCheckable() && isChecked();
    if (isDown())
        return Shown(pressedImage, scaledPressedImage);
    if (hovered)
        return active ? Shown(activeHoverImage, scaledActiveHoverImage) : Shown(hoverImage, scaledHoverImage);
    return active ? Shown(activeImage, scaledActiveImage) : Shown(normalImage, scaledNormalImage);
}

void myPushButton::SetOffset(int x, int y)
{
    offsetX = x;
    offsetY = y;
}

void myPushButton::SetPositionAndScale(int x, int y, double scale)
{
    const auto scaled = [scale](const QImage& image) {
        if (image.isNull())
            return QImage();
        return image.scaled(int(image.width() * scale), int(image.height() * scale), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    };
    scaledNormalImage = scaled(normalImage);
    scaledPressedImage = scaled(pressedImage);
    scaledHoverImage = scaled(hoverImage);
    if (isCheckable()) {
        scaledActiveImage = scaled(activeImage);
        scaledActiveHoverImage = scaled(activeHoverImage);
    }
    resize(scaledNormalImage.size());
    move(x + int(offsetX * scale), y + int(offsetY * scale));
    update();
}

void myPushButton::enterEvent(QEvent* event)
{
    QToolButton::enterEvent(event);
    hovered = true;
    update();
}

void myPushButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    hovered = false;
    update();
}

void myPushButton::mousePressEvent(QMouseEvent* event)
{
    const QPointer<myPushButton> alive(this);
    QToolButton::mousePressEvent(event);
    // A button that pops up a menu returns here only when the menu has closed; the pointer
    // has usually moved off meanwhile, and the menu took the leave the button would have heard.
    if (alive)
        FollowPointer();
}

void myPushButton::hideEvent(QHideEvent* event)
{
    QToolButton::hideEvent(event);
    hovered = false;
}

void myPushButton::FollowPointer()
{
    const bool over = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (over != hovered) {
        hovered = over;
        update();
    }
}

void myPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A key that cannot act now is drawn faded, so that it does not invite a click.
    if (!isEnabled())
        painter.setOpacity(DisabledOpacity);
    painter.drawImage(rect(), CurrentImage());
    // Shown once the keyboard moved the focus in this window, as the styles draw theirs: a
    // click gives a button no ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(FocusRingOuter, FocusRingWidth));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
        painter.setPen(QPen(FocusRingInner, 1));
        painter.drawRect(rect().adjusted(FocusRingWidth, FocusRingWidth, -FocusRingWidth - 1, -FocusRingWidth - 1));
    }
}

void myPushButton::keyPressEvent(QKeyEvent* event)
{
    // A tool button takes only Space; the keys of a push button press it too.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (menu())
            showMenu();
        else
            click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

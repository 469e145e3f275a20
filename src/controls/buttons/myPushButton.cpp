#include "controls/buttons/myPushButton.h"

#include <QPainter>

namespace {

constexpr int FlashDelay = 2000;
// A hover phase is short, the pause between the two flashes twice as long.
constexpr int HoverPhase = 100;
constexpr int NormalPhase = 200;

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

const QImage& myPushButton::CurrentImage() const
{
    // While blinking, the blink alone decides, whatever the pointer or the check state.
    if (flashCount > 0 && flashCount % 2)
        return hoverImage;
    // The pictures of the pressed, hovered and checked states come with the product
    // window's use of the button.
    return normalImage;
}

void myPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), CurrentImage());
}

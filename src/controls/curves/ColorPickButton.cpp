#include "controls/curves/ColorPickButton.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsView>

namespace {

const char* CursorImage(int pointKind)
{
    switch (pointKind) {
    case -1:
        return ":/icons/eyedropper_black_16_normal.png";
    case 0:
        return ":/icons/eyedropper_gray_16_normal.png";
    default:
        return ":/icons/eyedropper_white_16_normal.png";
    }
}

// The preview is the one graphics view of the window: a pick counts on it or on its
// viewport, the widget that actually shows the pixels.
bool IsOnGraphicsView(QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<QGraphicsView*>(widget))
        return true;
    const auto* view = qobject_cast<QGraphicsView*>(widget->parentWidget());
    return view && view->viewport() == widget;
}

} // namespace

ColorPickButton::ColorPickButton(QWidget* parent, int pointKind) : QToolButton(parent), pointKind(pointKind)
{
    connect(this, &QToolButton::clicked, this, &ColorPickButton::GetColor);
    connect(&eyedropper, &ScreenEyedropper::Released, this, &ColorPickButton::PickEnded);
}

void ColorPickButton::GetColor()
{
    emit ChangeShowOriginal(true);
    qDebug("GetColor ");
    eyedropper.Start(QString::fromLatin1(CursorImage(pointKind)));
}

void ColorPickButton::PickEnded(QPoint globalPosition)
{
    emit ChangeShowOriginal(false);
    if (IsOnGraphicsView(QApplication::widgetAt(globalPosition)))
        emit colorSelected(pointKind, ScreenEyedropper::PixelAt(globalPosition));
}

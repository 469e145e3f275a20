/*
 * Paints from the outside in, each smaller rectangle covering the middle of the one before, so
 * that one-pixel rings of black and white remain around the square.
 */
#include "settings/preferences/MatteStyleIcon.h"

#include <QPainter>

namespace {
constexpr int IconSize = 16;
constexpr int Quadrant = 6;
} // namespace

QImage MatteStyleIcon(const QColor& fill, const QColor& checkerColor)
{
    QImage icon(IconSize, IconSize, QImage::Format_RGB32);
    QPainter painter(&icon);
    const QRect whole = icon.rect();
    painter.fillRect(whole, Qt::black);
    painter.fillRect(whole.adjusted(1, 1, -1, -1), Qt::white);
    // An inset of 2 on every side leaves 16 - 4 = 12 pixels, exactly two quadrants of 6.
    const QRect square = whole.adjusted(2, 2, -2, -2);
    painter.fillRect(square, fill);
    if (checkerColor.isValid()) {
        painter.fillRect(QRect(square.topLeft(), QSize(Quadrant, Quadrant)), checkerColor);
        painter.fillRect(QRect(square.topLeft() + QPoint(Quadrant, Quadrant), QSize(Quadrant, Quadrant)), checkerColor);
    }
    return icon;
}

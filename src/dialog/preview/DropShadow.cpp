#include "dialog/preview/DropShadow.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// Grey levels of the shadow lines, next to the photo first; the surround (191) follows.
constexpr int ShadowGreys[DropShadow::Reach] = {144, 151, 157, 163, 168, 173, 177, 180,
                                                183, 185, 187, 188, 189, 190};
// The sides' lines stop this far from the photo's corners; the corner images take over.
constexpr int CornerInset = 15;
// Below this many pixels on its shorter side the photo's shadow fades out, and at the
// lower limit it is gone.
constexpr int FullShadowSide = 200;
constexpr int NoShadowSide = 28;

// The grey at a fractional distance from the photo's edge, between the lines' levels.
int GreyAt(double distance)
{
    if (distance >= DropShadow::Reach)
        return DropShadow::SurroundGrey;
    const int below = static_cast<int>(distance);
    const int above = DropShadow::LineGrey(below + 1);
    const double fraction = distance - below;
    return static_cast<int>(std::lround(DropShadow::LineGrey(below) * (1.0 - fraction) + above * fraction));
}

// The bottom-right corner: pixel (15, 15) lies diagonally outside the photo's corner. To its
// right the right side's shadow runs on downward, below it the bottom side's runs on to
// the right, and beyond the corner the two meet in a quarter circle. The top-left quarter
// (over the photo) is never drawn.
QImage MakeBottomRightCorner()
{
    QImage corner(DropShadow::CornerSize, DropShadow::CornerSize, QImage::Format_RGB32);
    for (int row = 0; row < DropShadow::CornerSize; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(corner.scanLine(row));
        for (int column = 0; column < DropShadow::CornerSize; ++column) {
            const int dx = column - CornerInset;
            const int dy = row - CornerInset;
            int grey = DropShadow::SurroundGrey;
            if (dx >= 0 && dy < 0)
                grey = DropShadow::LineGrey(dx);
            else if (dy >= 0 && dx < 0)
                grey = DropShadow::LineGrey(dy);
            else if (dx >= 0 && dy >= 0)
                grey = GreyAt(std::hypot(double(dx), double(dy)));
            line[column] = qRgb(grey, grey, grey);
        }
    }
    return corner;
}

// Two rectangles given by their inclusive corners.
QRegion Clip(int left1, int top1, int right1, int bottom1, int left2, int top2, int right2, int bottom2)
{
    return QRegion(QRect(QPoint(left1, top1), QPoint(right1, bottom1)))
        .united(QRegion(QRect(QPoint(left2, top2), QPoint(right2, bottom2))));
}

} // namespace

DropShadow::DropShadow()
    : cornerBottomRight(MakeBottomRightCorner())
{
    cornerTopLeft = cornerBottomRight.mirrored(true, true);
    cornerTopRight = cornerBottomRight.mirrored(false, true);
    cornerBottomLeft = cornerBottomRight.mirrored(true, false);
}

int DropShadow::LineGrey(int distance)
{
    return distance >= 0 && distance < Reach ? ShadowGreys[distance] : SurroundGrey;
}

void DropShadow::Draw(QPainter& painter, int x, int y, int w, int h) const
{
    const int shorter = std::min(w, h);
    if (shorter < FullShadowSide)
        painter.setOpacity(std::clamp(double(shorter - NoShadowSide) / (FullShadowSide - NoShadowSide), 0.0, 1.0));
    const int i0 = CornerInset;
    for (int i = 0; i < Reach; ++i) {
        painter.setPen(QColor(ShadowGreys[i], ShadowGreys[i], ShadowGreys[i]));
        painter.drawLine(x + i0, y - 1 - i, x + w - i0, y - 1 - i);
        painter.drawLine(x - 1 - i, y + i0, x - 1 - i, y + h - i0);
        painter.drawLine(x + w + i, y + i0, x + w + i, y + h - i0);
        painter.drawLine(x + i0, y + h + i, x + w - i0, y + h + i);
    }
    const int r = Reach;
    painter.setClipRegion(Clip(x + w, y + h - r, x + w + r, y + h + i0, x + w - r, y + h, x + w + i0, y + h + r));
    painter.drawImage(x + w - i0, y + h - i0, cornerBottomRight);
    painter.setClipRegion(Clip(x - i0, y + h - r, x - 1, y + h + i0, x - i0, y + h, x + r, y + h + r));
    painter.drawImage(x - i0, y + h - i0, cornerBottomLeft);
    painter.setClipRegion(Clip(x - i0, y - i0, x - 1, y + r, x - i0, y - i0, x + r, y - 1));
    painter.drawImage(x - i0, y - i0, cornerTopLeft);
    painter.setClipRegion(Clip(x + w - r, y - i0, x + w + i0, y - 1, x + w, y - r, x + w + r, y + i0));
    painter.drawImage(x + w - i0, y - i0, cornerTopRight);
    painter.setClipping(false);
    painter.setOpacity(1.0);
}

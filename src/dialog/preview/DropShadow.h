#pragma once

#include <QImage>

class QPainter;

// The soft shadow around the preview's photo: fourteen lines of grey on each side, fading
// from the photo's edge into the surround, and rounded corners where the sides meet.
class DropShadow
{
public:
    DropShadow();

    // Around the rectangle (x, y, w, h) in device pixels, never over it. Small photos get
    // a fainter shadow, none at 28 pixels or less.
    void Draw(QPainter& painter, int x, int y, int w, int h) const;

    // The grey of the shadow line `distance` pixels outside the photo's edge (0 touches
    // it); the surround's grey from 14 on.
    static int LineGrey(int distance);
    // The surround the shadow fades into.
    static constexpr int SurroundGrey = 191;
    // How far the shadow reaches from the photo, and the size of a corner image.
    static constexpr int Reach = 14;
    static constexpr int CornerSize = 30;

    // The bottom-right corner, drawn with its top-left at (x + w - 15, y + h - 15).
    const QImage& BottomRightCorner() const { return cornerBottomRight; }

private:
    QImage cornerTopLeft;
    QImage cornerTopRight;
    QImage cornerBottomLeft;
    QImage cornerBottomRight;
};

#include "product/camera/CameraLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half up, as pixel positions are rounded throughout the window.
int RoundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// value moved by extra when past the band's far edge, in proportion inside the band.
double Stretch(double value, int bandStart, int bandEnd, int extra)
{
    if (extra == 0)
        return value;
    if (value > bandEnd)
        return value + extra;
    if (value > bandStart)
        return value + extra * (value - bandStart) / (bandEnd - bandStart);
    return value;
}

QRectF Area(int left, int top, int width, int height)
{
    return QRectF(left, top, width, height);
}

} // namespace

CameraLayout CameraLayout::Compute(const QSize& pictureSize, const QSize& windowSize)
{
    CameraLayout layout;
    layout.window = windowSize;
    if (pictureSize.isEmpty() || windowSize.isEmpty())
        return layout;
    // As QImage scales it: the aspect ratio kept with whole pixels, never below one.
    layout.scaled = pictureSize.scaled(windowSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const int w = layout.scaled.width();
    const int h = layout.scaled.height();
    layout.scale = double(w) / pictureSize.width();
    layout.cutLeft = int(StretchLeft * w);
    layout.cutRight = int(StretchRight * w);
    layout.cutTop = int(StretchTop * h);
    layout.cutBottom = int(StretchBottom * h);
    // The scaled picture fills the window's width or its height; the other gap is the extra.
    if (w == windowSize.width())
        layout.extraHeight = windowSize.height() - h;
    else
        layout.extraWidth = windowSize.width() - w;
    return layout;
}

QPoint CameraLayout::MapPoint(const QPoint& point) const
{
    const double x = Stretch(point.x() * scale, cutLeft, cutRight, extraWidth);
    const double y = Stretch(point.y() * scale, cutTop, cutBottom, extraHeight);
    return QPoint(RoundHalfUp(x), RoundHalfUp(y));
}

QRect CameraLayout::MapRect(const QRect& rect) const
{
    return QRect(MapPoint(rect.topLeft()), MapPoint(rect.bottomRight()));
}

std::vector<CameraLayout::Piece> CameraLayout::Pieces() const
{
    std::vector<Piece> pieces;
    if (scaled.isEmpty() || window.isEmpty())
        return pieces;
    const int W = window.width(), H = window.height();
    const int w = scaled.width(), h = scaled.height();
    const int L = cutLeft, R = cutRight, T = cutTop, B = cutBottom;
    // Where the picture's right part and its bottom part start in the window.
    const int xr = W - w + R;
    const int yb = H - h + B;

    pieces.push_back({Area(0, 0, L, T), Area(0, 0, L, T)});
    pieces.push_back({Area(xr, 0, W - xr, T), Area(R, 0, w - R, T)});
    pieces.push_back({Area(xr, yb, W - xr, H - yb), Area(R, B, w - R, h - B)});
    pieces.push_back({Area(0, yb, L, H - yb), Area(0, B, L, h - B)});
    if (w == W) {
        // As wide as the window: the middle of the top and bottom parts, then the row band
        // repeated down the gap between them.
        pieces.push_back({Area(L, 0, R - L, T), Area(L, 0, R - L, T)});
        pieces.push_back({Area(L, yb, R - L, H - yb), Area(L, B, R - L, h - B)});
        const int band = B - T;
        for (int remaining = yb - T; band > 0 && remaining > 0;) {
            const int piece = std::min(band, remaining);
            pieces.push_back({Area(0, yb - remaining, W, piece), Area(0, T, w, piece)});
            remaining -= piece;
        }
    } else {
        // As tall as the window: the middle of the left and right parts, then the column
        // band repeated across the gap between them.
        pieces.push_back({Area(0, T, L, B - T), Area(0, T, L, B - T)});
        pieces.push_back({Area(xr, T, W - xr, B - T), Area(R, T, w - R, B - T)});
        const int band = R - L;
        for (int remaining = xr - L; band > 0 && remaining > 0;) {
            const int piece = std::min(band, remaining);
            pieces.push_back({Area(xr - remaining, 0, piece, H), Area(L, 0, piece, h)});
            remaining -= piece;
        }
    }
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.target.isEmpty(); }),
                 pieces.end());
    return pieces;
}

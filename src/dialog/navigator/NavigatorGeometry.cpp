/*
 * Converts between photo coordinates and the navigator's reduced photo. One function places the
 * photo in its box; the other two take such a placement and map a photo rectangle onto the screen,
 * or a screen point back to fractions of the photo. None of them keeps state.
 */
#include "dialog/navigator/NavigatorGeometry.h"

#include <algorithm>

namespace NavigatorGeometry {

namespace {
// Even the slimmest photo keeps a visible sliver.
constexpr int SmallestSide = 2;
} // namespace

IntRect ReducedPhotoRect(const QSize& boxSize, const QSize& photoSize)
{
    const int boxWidth = boxSize.width(), boxHeight = boxSize.height();
    int width = photoSize.width(), height = photoSize.height();
    if (width > boxWidth || height > boxHeight) {
        // The larger ratio decides, so both sides fit: 4000 by 2000 in a box of 100 by 100 gives
        // 40, hence 100 by 50 at left 0, top 25.
        const double reduction = std::max(double(width) / boxWidth, double(height) / boxHeight);
        width = std::max(std::min(static_cast<int>(photoSize.width() / reduction), boxWidth), SmallestSide);
        height = std::max(std::min(static_cast<int>(photoSize.height() / reduction), boxHeight), SmallestSide);
    }
    const int left = (boxWidth - width) / 2;
    const int top = (boxHeight - height) / 2;
    return IntRect(left, top, left + width, top + height);
}

QRectF MarkedRectangle(const QRectF& r, const QSize& photoSize, const IntRect& photoOnScreen)
{
    if (photoSize.isEmpty())
        return QRectF();
    const double sx = double(photoOnScreen.Width()) / photoSize.width();
    const double sy = double(photoOnScreen.Height()) / photoSize.height();
    double width = r.width() * sx, height = r.height() * sy;
    // One empty side empties both, so the box shrinks to a point and not to a line.
    if (width <= 0.0 || height <= 0.0)
        width = height = 0.0;
    return QRectF(r.x() * sx + photoOnScreen.left, r.y() * sy + photoOnScreen.top, width, height);
}

QPointF Fractions(const QPointF& point, const IntRect& photoOnScreen)
{
    if (photoOnScreen.IsEmpty())
        return QPointF(0.5, 0.5);
    // For a photo shown from 10 to 60 the centre is 35: x = 10 gives 0, and x = 80 gives 1.4, held
    // to 1.
    const int centreX = (photoOnScreen.left + photoOnScreen.right) / 2;
    const int centreY = (photoOnScreen.top + photoOnScreen.bottom) / 2;
    return QPointF(std::clamp((point.x() - centreX) / photoOnScreen.Width() + 0.5, 0.0, 1.0),
                   std::clamp((point.y() - centreY) / photoOnScreen.Height() + 0.5, 0.0, 1.0));
}

} // namespace NavigatorGeometry

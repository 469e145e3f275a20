/*
 * Computes sizes and places for the camera window from its arguments alone, keeping no state.
 * GripSize takes the ratios RatiosOfPress returns, and KeptReachable a title height such as
 * TitleAreaHeight gives.
 */
#include "product/dialog/CameraWindowGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "product/camera/CameraGeometry.h"
#include "product/camera/CameraLayout.h"

namespace CameraWindowGeometry {

namespace {

constexpr double RestoredMargin = 0.2;
// The part of the title area's width that stays on a screen.
constexpr int KeptWidthDivisor = 4;

} // namespace

GripRatios RatiosOfPress(const QSize& window, const QPoint& press)
{
    return {double(window.width()) / std::max(1, press.x()), double(window.height()) / std::max(1, press.y())};
}

QSize GripSize(const QPoint& cursor, const GripRatios& ratios)
{
    // A window 800 wide pressed at x 790 has the ratio 1.0127, so a cursor at 890 gives 901.
    return QSize(int(cursor.x() * ratios.width), int(cursor.y() * ratios.height));
}

QRect RestoredArea(const QRect& available)
{
    const int marginX = int(RestoredMargin * available.width());
    const int marginY = int(RestoredMargin * available.height());
    return available.adjusted(marginX, marginY, -marginX, -marginY);
}

int TitleAreaHeight(const QSize& window)
{
    const CameraLayout layout = CameraLayout::Compute(CameraGeometry::DesignSize, window);
    // QRect's bottom() is the last row inside, so one is added to get a height.
    return std::min(window.height(), layout.MapRect(CameraGeometry::StripArea).bottom() + 1);
}

QPoint KeptReachable(const QRect& window, int titleHeight, const QList<QRect>& availableAreas)
{
    // Rounded up, so that a window 801 wide keeps 201 pixels.
    const int keptWidth = (window.width() + KeptWidthDivisor - 1) / KeptWidthDivisor;
    QPoint nearest = window.topLeft();
    int nearestDistance = std::numeric_limits<int>::max();
    for (const QRect& area : availableAreas) {
        // With an area starting at 0 and a window 800 wide this is -600, leaving 200 columns
        // visible. The max below keeps the upper bound from falling under it, which std::clamp
        // requires.
        const int lowestLeft = area.left() - window.width() + keptWidth;
        const int x = std::clamp(window.x(), lowestLeft, std::max(lowestLeft, area.right() + 1 - keptWidth));
        // An area lower than the title area holds its top.
        const int y = std::clamp(window.y(), area.top(), std::max(area.top(), area.bottom() + 1 - titleHeight));
        const int distance = std::abs(x - window.x()) + std::abs(y - window.y());
        // A window already reachable has distance 0 and stays put; on a tie the earlier area wins.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = QPoint(x, y);
        }
    }
    return nearest;
}

} // namespace CameraWindowGeometry

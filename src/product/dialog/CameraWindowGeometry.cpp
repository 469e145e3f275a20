#include "product/dialog/CameraWindowGeometry.h"

#include <algorithm>

namespace CameraWindowGeometry {

namespace {

constexpr double RestoredMargin = 0.2;

} // namespace

GripRatios RatiosOfPress(const QSize& window, const QPoint& press)
{
    return {double(window.width()) / std::max(1, press.x()), double(window.height()) / std::max(1, press.y())};
}

QSize GripSize(const QPoint& cursor, const GripRatios& ratios)
{
    return QSize(int(cursor.x() * ratios.width), int(cursor.y() * ratios.height));
}

QRect RestoredArea(const QRect& available)
{
    const int marginX = int(RestoredMargin * available.width());
    const int marginY = int(RestoredMargin * available.height());
    return available.adjusted(marginX, marginY, -marginX, -marginY);
}

} // namespace CameraWindowGeometry

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The arithmetic of moving, resizing and restoring the camera window, as plain functions.
namespace CameraWindowGeometry {

// A grip drag scales the window with the cursor: the window's size divided by where the
// press landed, and the size that ratio gives at a later cursor position (dialog
// coordinates, fractions truncated). A press on the window's very edge counts as one pixel
// in, so the ratio stays finite.
struct GripRatios
{
    double width = 1.0;
    double height = 1.0;
};
GripRatios RatiosOfPress(const QSize& window, const QPoint& press);
QSize GripSize(const QPoint& cursor, const GripRatios& ratios);

// Where a camera maximised since the start goes when restored: the middle 60 % of the
// screen's available area (a fifth of its width off each side, a fifth of its height off
// the top and the bottom).
QRect RestoredArea(const QRect& available);

} // namespace CameraWindowGeometry

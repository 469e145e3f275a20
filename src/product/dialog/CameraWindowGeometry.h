#pragma once

#include <QList>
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

// The camera's title area in a window of that size: the band at its top, from the window's
// edge down to the foot of the photo strip, where the picture is the camera's body and the
// user takes it to move it. Its height in window pixels.
int TitleAreaHeight(const QSize& window);

// Where a camera put at window goes (moved by a drag, placed at start): the nearest place
// that leaves its title area on one of the screens' available areas, whole in height and
// over a quarter of its width at least, so that there is always picture on a screen to
// take it back by. A place that does so already is kept; without screens, every place is.
QPoint KeptReachable(const QRect& window, int titleHeight, const QList<QRect>& availableAreas);

} // namespace CameraWindowGeometry

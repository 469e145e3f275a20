#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

#include "imaging/model/IntRect.h"

// Where the navigator puts the reduced photo and its red box, as plain functions of sizes.
namespace NavigatorGeometry {

// The reduced photo inside a box of boxSize: at its own size when it fits, else scaled
// to fit by the larger ratio (each side at least 2 pixels, at most the box's), centred.
IntRect ReducedPhotoRect(const QSize& boxSize, const QSize& photoSize);

// The part r of the photo (photo coordinates) as the red box over the reduced photo
// shown at photoOnScreen (widget coordinates); zero-sized when r is.
QRectF MarkedRectangle(const QRectF& r, const QSize& photoSize, const IntRect& photoOnScreen);

// The fractions of the photo's width and height at widget point `point`, each held to 0 to
// 1, for the reduced photo shown at photoOnScreen.
QPointF Fractions(const QPointF& point, const IntRect& photoOnScreen);

} // namespace NavigatorGeometry

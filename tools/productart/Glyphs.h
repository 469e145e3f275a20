#pragma once

// The pictograms of the buttons and icons, as filled outlines fitted to a box, so one
// drawing serves a 16-pixel icon and a 160-pixel key alike.

#include <QPainterPath>
#include <QRectF>

namespace Glyphs {
QPainterPath Disk(const QRectF& box);
QPainterPath CloudUpload(const QRectF& box);
QPainterPath Die(const QRectF& box);
QPainterPath DoubleExposure(const QRectF& box);
QPainterPath Power(const QRectF& box);
QPainterPath Question(const QRectF& box);
QPainterPath Maximise(const QRectF& box);
QPainterPath Restore(const QRectF& box);
QPainterPath ArrowLeft(const QRectF& box);
QPainterPath ArrowRight(const QRectF& box);
QPainterPath Plus(const QRectF& box);
QPainterPath Minus(const QRectF& box);
QPainterPath Broadcast(const QRectF& box);
QPainterPath Envelope(const QRectF& box);
QPainterPath Camera(const QRectF& box);
QPainterPath SelectAll(const QRectF& box);
} // namespace Glyphs

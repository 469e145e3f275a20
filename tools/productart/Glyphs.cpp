/*
 * Builds the pictograms as filled outlines that a caller can paint with one brush at whatever size
 * it needs. A glyph is composed in a unit square, with y growing downwards, from stroked lines,
 * rounded boxes, circles and polygons that are united or cut out of each other. Fit then scales
 * the result into the caller's box, so sizes and line widths here are fractions of the box's
 * shorter side. Nothing is kept between calls.
 */
#include "Glyphs.h"

#include "ArtKit.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// Glyphs are drawn in a unit square and then fitted, centred, into the caller's box.
QPainterPath Fit(const QPainterPath& unit, const QRectF& box)
{
    // The shorter side scales both axes, so a glyph is never squashed: a 40 by 20 box at the
    // origin gives side 20 and puts the unit square at x 10 to 30. Simplifying merges overlapping
    // parts into one outline.
    const double side = std::min(box.width(), box.height());
    QTransform t;
    t.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    t.scale(side, side);
    return t.map(unit).simplified();
}

// Turns a line into the outline of its stroke, because glyphs are filled, not drawn with a pen.
// Half the width falls on either side of the line.
QPainterPath Stroke(const QPainterPath& line, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath Circle(double cx, double cy, double r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

QPainterPath Rounded(double x, double y, double w, double h, double r)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// The subpath is closed so that a stroke round it joins at the first corner too, instead of
// capping two loose ends.
QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QVector<QPointF>(points)));
    p.closeSubpath();
    return p;
}

// A triangle with softened corners, pointing left (direction -1) or right (+1).
QPainterPath Arrow(double direction)
{
    // Direction -1 puts the tip at 0.2 and the back at 0.72, +1 at 0.8 and 0.28. The stroke united
    // below rounds the corners and grows the triangle by 0.04.
    const double tip = 0.5 + 0.3 * direction, back = 0.5 - 0.22 * direction;
    const QPainterPath triangle = Polygon({{tip, 0.5}, {back, 0.2}, {back, 0.8}});
    return triangle.united(Stroke(triangle, 0.08));
}

// Four corner brackets: at the corners pointing out (fill the screen), or gathered
// round the centre pointing in (back to a window).
QPainterPath CornerBrackets(bool outwards)
{
    QPainterPath result;
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& sign : signs) {
        const double sx = sign[0], sy = sign[1];
        const QPointF vertex = outwards ? QPointF(0.5 + sx * 0.36, 0.5 + sy * 0.36) : QPointF(0.5 + sx * 0.12, 0.5 + sy * 0.12);
        // Outward brackets run back towards the centre; inward ones away from it.
        const double d = outwards ? -0.26 : 0.26;
        // At the top left, the outward vertex is 0.14 with arms reaching 0.40; the inward one is
        // 0.38 with arms reaching 0.12. Square caps lengthen the arms by half the line width.
        QPainterPath bracket(QPointF(vertex.x() + sx * d, vertex.y()));
        bracket.lineTo(vertex);
        bracket.lineTo(vertex.x(), vertex.y() + sy * d);
        result = result.united(Stroke(bracket, 0.11, Qt::SquareCap));
    }
    return result;
}

} // namespace

namespace Glyphs {

QPainterPath Disk(const QRectF& box)
{
    // A floppy disk: body with a clipped corner, metal shutter slot and paper label.
    QPainterPath body = Polygon({{0.1, 0.08}, {0.76, 0.08}, {0.9, 0.22}, {0.9, 0.92}, {0.1, 0.92}});
    body = body.united(Stroke(body, 0.08));
    const QPainterPath shutter = Rounded(0.28, 0.08, 0.4, 0.26, 0.03);
    const QPainterPath slot = Rounded(0.5, 0.13, 0.1, 0.16, 0.02);
    const QPainterPath label = Rounded(0.2, 0.5, 0.6, 0.36, 0.04);
    // The slot lies inside the shutter, so it must be added after the shutter is cut out, or the
    // cut would remove it.
    return Fit(body.subtracted(shutter).united(slot).subtracted(label), box);
}

QPainterPath CloudUpload(const QRectF& box)
{
    QPainterPath cloud = Circle(0.42, 0.42, 0.22)
                             .united(Circle(0.67, 0.5, 0.17))
                             .united(Circle(0.24, 0.58, 0.14))
                             .united(Rounded(0.1, 0.5, 0.8, 0.28, 0.14));
    // The arrow becomes a hole. It ends at 0.72 and the cloud's base at 0.78, so the cloud stays
    // closed beneath it.
    QPainterPath arrow = Polygon({{0.5, 0.34}, {0.66, 0.52}, {0.56, 0.52}, {0.56, 0.72}, {0.44, 0.72}, {0.44, 0.52},
                                  {0.34, 0.52}});
    return Fit(cloud.subtracted(arrow), box);
}

QPainterPath Die(const QRectF& box)
{
    QPainterPath face = Rounded(0.14, 0.14, 0.72, 0.72, 0.14);
    const double pips[5][2] = {{0.32, 0.32}, {0.68, 0.32}, {0.5, 0.5}, {0.32, 0.68}, {0.68, 0.68}};
    for (const auto& p : pips)
        face = face.subtracted(Circle(p[0], p[1], 0.075));
    // Qt applies the last call first: the centre moves to the origin, the face turns 12 degrees
    // anticlockwise, and it moves back.
    QTransform tilt;
    tilt.translate(0.5, 0.5);
    tilt.rotate(-12);
    tilt.translate(-0.5, -0.5);
    return Fit(tilt.map(face), box);
}

QPainterPath DoubleExposure(const QRectF& box)
{
    // Two frames laid over each other, the shared part filled.
    const QPainterPath a = Rounded(0.08, 0.16, 0.56, 0.5, 0.06);
    const QPainterPath b = Rounded(0.36, 0.34, 0.56, 0.5, 0.06);
    const QPainterPath outlines = Stroke(a, 0.08).united(Stroke(b, 0.08));
    return Fit(outlines.united(a.intersected(b)), box);
}

QPainterPath Power(const QRectF& box)
{
    QPainterPath arc;
    // Angles run anticlockwise from three o'clock, so a sweep of -300 from 60 ends at 120 and
    // leaves a 60 degree gap at the top for the bar. Without the move, arcTo would add a line from
    // the path's origin.
    arc.arcMoveTo(QRectF(0.18, 0.2, 0.64, 0.64), 60);
    arc.arcTo(QRectF(0.18, 0.2, 0.64, 0.64), 60, -300);
    QPainterPath bar(QPointF(0.5, 0.1));
    bar.lineTo(0.5, 0.48);
    return Fit(Stroke(arc, 0.11).united(Stroke(bar, 0.11)), box);
}

QPainterPath Question(const QRectF& box)
{
    const QPainterPath mark = TextPath(QStringLiteral("?"), SansFont(100), QPointF(50, 50));
    // The ink's own bounds are centred and scaled to 0.78 high, so the font's side bearings and
    // line height don't shift the mark.
    const QRectF inkBox = mark.boundingRect();
    QTransform t;
    const double scale = 0.78 / inkBox.height();
    t.translate(0.5, 0.5);
    t.scale(scale, scale);
    t.translate(-inkBox.center().x(), -inkBox.center().y());
    return Fit(t.map(mark), box);
}

QPainterPath Maximise(const QRectF& box)
{
    return Fit(CornerBrackets(true), box);
}

QPainterPath Restore(const QRectF& box)
{
    return Fit(CornerBrackets(false), box);
}

QPainterPath ArrowLeft(const QRectF& box)
{
    return Fit(Arrow(-1.0), box);
}

QPainterPath ArrowRight(const QRectF& box)
{
    return Fit(Arrow(1.0), box);
}

QPainterPath Plus(const QRectF& box)
{
    QPainterPath cross(QPointF(0.2, 0.5));
    cross.lineTo(0.8, 0.5);
    cross.moveTo(0.5, 0.2);
    cross.lineTo(0.5, 0.8);
    return Fit(Stroke(cross, 0.16), box);
}

QPainterPath Minus(const QRectF& box)
{
    QPainterPath bar(QPointF(0.2, 0.5));
    bar.lineTo(0.8, 0.5);
    return Fit(Stroke(bar, 0.16), box);
}

QPainterPath Broadcast(const QRectF& box)
{
    // A source in the lower left with two waves spreading from it.
    QPainterPath waves;
    // Quarter circles from the right round to the top, sharing the centre (0.22, 0.78).
    for (double r : {0.36, 0.6}) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(0.22 - r, 0.78 - r, 2 * r, 2 * r), 0);
        arc.arcTo(QRectF(0.22 - r, 0.78 - r, 2 * r, 2 * r), 0, 90);
        waves = waves.united(Stroke(arc, 0.13));
    }
    return Fit(waves.united(Circle(0.25, 0.75, 0.09)), box);
}

// Only lines, open inside; DrawEnvelope fills a sheet beneath it for the paper.
QPainterPath Envelope(const QRectF& box)
{
    const QPainterPath sheet = Rounded(0.08, 0.2, 0.84, 0.6, 0.06);
    QPainterPath flap(QPointF(0.1, 0.24));
    flap.lineTo(0.5, 0.54);
    flap.lineTo(0.9, 0.24);
    return Fit(Stroke(sheet, 0.08).united(Stroke(flap, 0.08)), box);
}

QPainterPath Camera(const QRectF& box)
{
    QPainterPath body = Rounded(0.06, 0.3, 0.88, 0.56, 0.1).united(Rounded(0.56, 0.18, 0.26, 0.2, 0.05));
    body = body.united(Rounded(0.14, 0.22, 0.14, 0.12, 0.03));
    const QPainterPath lens = Circle(0.5, 0.58, 0.19);
    // Cutting radius 0.19 and putting back 0.11 leaves a clear ring 0.08 wide round the lens.
    return Fit(body.subtracted(lens).united(Circle(0.5, 0.58, 0.11)), box);
}

QPainterPath SelectAll(const QRectF& box)
{
    // A stack of three frames: every photo at once.
    QPainterPath stack;
    for (int i = 0; i < 3; ++i)
        stack = stack.united(Stroke(Rounded(0.14 + 0.12 * i, 0.14 + 0.12 * i, 0.48, 0.48, 0.05), 0.08));
    return Fit(stack, box);
}

} // namespace Glyphs

#include "CameraFrame.h"

#include "ArtKit.h"
#include "ProductGeometry.h"

#include <QPainter>
#include <cmath>

namespace {

using namespace ProductGeometry;

constexpr double ColumnBand = PlainColumnsTo - PlainColumnsFrom;  // columns folded into one
constexpr double RowBand = PlainRowsTo - PlainRowsFrom;           // rows folded into one

// The camera is painted on a canvas whose plain bands are folded to a single column and
// row, then unfolded by copying that column and row. So every gradient and curve that
// crosses a band is flat across it by construction, and the window may repeat the band
// without a seam. Geometry is given in unfolded picture pixels throughout.
double FoldX(double x)
{
    return x <= PlainColumnsFrom ? x : x <= PlainColumnsTo ? PlainColumnsFrom : x - ColumnBand;
}

double FoldY(double y)
{
    return y <= PlainRowsFrom ? y : y <= PlainRowsTo ? PlainRowsFrom : y - RowBand;
}

QRectF Fold(const QRectF& r)
{
    return QRectF(QPointF(FoldX(r.left()), FoldY(r.top())), QPointF(FoldX(r.right()), FoldY(r.bottom())));
}

QPainterPath RoundedRect(const QRectF& unfolded, double radius)
{
    QPainterPath p;
    p.addRoundedRect(Fold(unfolded), radius, radius);
    return p;
}

QPainterPath Circle(const QPointF& centre, double radius)
{
    QPainterPath p;
    p.addEllipse(QPointF(FoldX(centre.x()), FoldY(centre.y())), radius, radius);
    return p;
}

QImage Unfold(const QImage& folded)
{
    QImage image(CameraSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(folded.constScanLine(static_cast<int>(FoldY(y))));
        QRgb* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            target[x] = source[static_cast<int>(FoldX(x))];
    }
    return image;
}

// The body: one rounded box from the strap lugs' level down, with a pale shell on top of
// a charcoal lower half, the two met by a chrome trim.
const QRectF Body(14, 150, 2072, 1290);
constexpr double BodyRadius = 70;
constexpr double ShellBottom = 462;

// Parts that stand on top of the body.
const QRectF Hump(1236, 58, 448, 100);  // viewfinder and flash housing
const QRectF RewindKnob(196, 110, 120, 44);
const QRectF ShutterCollar(1762, 124, 136, 30);

QPainterPath HumpShape()
{
    // A trapezoid with rounded shoulders, feet buried in the body.
    QPainterPath p;
    const QRectF h = Fold(Hump);
    const double inset = 30, r = 22;
    p.moveTo(h.left(), h.bottom());
    p.lineTo(h.left() + inset - r * 0.3, h.top() + r);
    p.quadTo(h.left() + inset, h.top(), h.left() + inset + r, h.top());
    p.lineTo(h.right() - inset - r, h.top());
    p.quadTo(h.right() - inset, h.top(), h.right() - inset + r * 0.3, h.top() + r);
    p.lineTo(h.right(), h.bottom());
    p.closeSubpath();
    return p;
}

QPainterPath Lugs()
{
    QPainterPath p;
    p.addRoundedRect(Fold(QRectF(0, 226, 26, 64)), 8, 8);
    p.addRoundedRect(Fold(QRectF(2074, 226, 26, 64)), 8, 8);
    return p;
}

void PaintLugs(QPainter& p)
{
    const QPainterPath lugs = Lugs();
    p.fillPath(lugs, Chrome(Fold(QRectF(0, 226, 10, 64))));
    Bevel(p, lugs, 2, 120, 90);
    // The eyelets the strap runs through.
    for (double x : {7.0, 2093.0}) {
        p.fillPath(Circle(QPointF(x, 258), 5.5), QColor(20, 20, 22));
        p.fillPath(Circle(QPointF(x, 258), 5.5).subtracted(Circle(QPointF(x, 257), 5.5)), QColor(255, 255, 255, 120));
    }
}

void PaintShell(QPainter& p, const QPainterPath& body)
{
    const QRectF shell = Fold(QRectF(Body.left(), Body.top(), Body.width(), ShellBottom - Body.top()));
    QPainterPath clip;
    clip.addRect(shell);
    const QPainterPath area = body.intersected(clip);
    p.fillPath(area, Vertical(shell, {{0.0, Palette::ShellLight}, {0.55, Palette::ShellMid}, {1.0, Palette::ShellDark}}));
    // Light from the left: the shell brightens towards the left end and dims to the right.
    p.fillPath(area, Horizontal(shell, {{0.0, QColor(255, 255, 255, 46)}, {0.35, QColor(255, 255, 255, 0)},
                                        {0.75, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 34)}}));
}

void PaintLowerBody(QPainter& p, const QPainterPath& body)
{
    const QRectF lower = Fold(QRectF(Body.left(), ShellBottom, Body.width(), Body.bottom() - ShellBottom));
    QPainterPath clip;
    clip.addRect(lower);
    const QPainterPath area = body.intersected(clip);
    p.fillPath(area, Vertical(lower, {{0.0, Palette::BodyLight}, {0.25, Mix(Palette::BodyLight, Palette::BodyDark, 0.45)},
                                      {1.0, Palette::BodyDark}}));
    p.fillPath(area, Horizontal(lower, {{0.0, QColor(255, 255, 255, 14)}, {0.4, QColor(255, 255, 255, 0)},
                                        {1.0, QColor(0, 0, 0, 26)}}));
}

void PaintTrim(QPainter& p, const QPainterPath& body)
{
    const QRectF trim = Fold(QRectF(Body.left(), ShellBottom - 8, Body.width(), 14));
    QPainterPath clip;
    clip.addRect(trim);
    p.fillPath(body.intersected(clip), Chrome(trim));
}

// Rubber grip with vertical ribs: ribs run along the one direction the window may repeat.
void PaintGrip(QPainter& p, const QRectF& unfolded)
{
    const QPainterPath grip = RoundedRect(unfolded, 22);
    const QRectF r = Fold(unfolded);
    p.fillPath(grip, QColor(24, 25, 28));
    p.save();
    p.setClipPath(grip);
    constexpr double Pitch = 12;
    for (double x = r.left() + 4; x < r.right(); x += Pitch) {
        const QRectF rib(x, r.top(), Pitch - 4, r.height());
        p.fillRect(rib, Horizontal(rib, {{0.0, QColor(74, 76, 82)}, {0.35, QColor(52, 54, 59)}, {1.0, QColor(28, 29, 32)}}));
    }
    p.restore();
    Bevel(p, grip, 6, 90, 150, true);
}

// A gunmetal surround with a chrome lip around a window.
void PaintBezel(QPainter& p, const QRect& window, double width, double radius)
{
    const QRectF outer = QRectF(window).adjusted(-width, -width, width + 1, width + 1);
    const QPainterPath ring = RoundedRect(outer, radius);
    const QRectF folded = Fold(outer);
    p.fillPath(ring, Vertical(folded, {{0.0, QColor(86, 88, 94)}, {1.0, QColor(38, 39, 43)}}));
    Bevel(p, ring, 4, 110, 160);
    const QRectF lipRect = QRectF(window).adjusted(-width * 0.55, -width * 0.55, width * 0.55 + 1, width * 0.55 + 1);
    const QPainterPath lip = RoundedRect(lipRect, radius * 0.6);
    p.fillPath(lip, Chrome(Fold(lipRect)));
    const QRectF innerRect = QRectF(window).adjusted(-width * 0.4, -width * 0.4, width * 0.4 + 1, width * 0.4 + 1);
    const QPainterPath inner = RoundedRect(innerRect, radius * 0.4);
    p.fillPath(inner, QColor(12, 12, 14));
}

// The photo pad sits in a knurled ring like a lens barrel's focusing ring.
void PaintDialRing(QPainter& p)
{
    const QPointF centre(935.5, 325);
    const QPainterPath outer = Circle(centre, 118), recess = Circle(centre, 98);
    const QRectF box = outer.boundingRect();
    DropShadow(p, outer, QPointF(0, 4), 6, 70);
    p.fillPath(outer, Chrome(box));
    p.save();
    p.setClipPath(outer.subtracted(Circle(centre, 106)));
    // Knurling: fine radial grooves all round the ring's outer part.
    const QPointF c(FoldX(centre.x()), FoldY(centre.y()));
    p.setPen(QPen(QColor(60, 62, 66, 150), 2.2));
    for (int i = 0; i < 120; ++i) {
        const double a = i * 2 * M_PI / 120;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 104, c + QPointF(std::cos(a), std::sin(a)) * 120);
    }
    p.restore();
    Bevel(p, outer, 3, 140, 120);
    p.fillPath(recess, Vertical(recess.boundingRect(), {{0.0, QColor(18, 19, 21)}, {1.0, QColor(46, 48, 53)}}));
    Bevel(p, recess, 5, 60, 170, true);
}

void PaintNewsLamp(QPainter& p)
{
    const QPointF centre(1165, 211);
    const QPainterPath housing = Circle(centre, 40);
    DropShadow(p, housing, QPointF(0, 2), 4, 60);
    p.fillPath(housing, Chrome(housing.boundingRect()));
    Bevel(p, housing, 2, 130, 100);
    p.fillPath(Circle(centre, 34), QColor(30, 30, 32));
}

// Words moulded under the keys of the top shell. They must still read on the smallest
// camera, drawn at less than two fifths of this size: tall letters in the keys' own dark ink.
void PaintShellLabels(QPainter& p)
{
    const struct
    {
        const char* text;
        double x, y;
    } labels[] = {{"NEWS", 1165, 272}, {"HELP", 1740, 420}, {"SIZE", 1840, 420}, {"EXIT", 1975, 442}};
    for (const auto& label : labels)
        Engrave(p, TextPath(QString::fromLatin1(label.text), SansFont(28), QPointF(FoldX(label.x), FoldY(label.y)), 1.5),
                Palette::Ink, QColor(255, 255, 255, 170));
}

void PaintNamePlate(QPainter& p)
{
    const QRectF plate(1262, 186, 384, 100);
    const QPainterPath shape = RoundedRect(plate, 14);
    DropShadow(p, shape, QPointF(0, 3), 5, 60);
    p.fillPath(shape, Vertical(Fold(plate), {{0.0, QColor(52, 54, 60)}, {1.0, QColor(16, 17, 20)}}));
    Bevel(p, shape, 3, 120, 140);
    const QPainterPath name =
        TextPath(QStringLiteral("Ombrel"), SerifFont(78, true, true), QPointF(FoldX(plate.center().x()), FoldY(plate.center().y() + 2)), 1.5);
    p.fillPath(name.translated(0, 2), QColor(0, 0, 0, 160));
    p.fillPath(name, Chrome(name.boundingRect()));
    Engrave(p, TextPath(QStringLiteral("FILM CAMERA  35"), SansFont(16), QPointF(FoldX(plate.center().x()), FoldY(312)), 4.0),
            QColor(92, 92, 94), QColor(255, 255, 255, 150));
}

void PaintHump(QPainter& p)
{
    const QPainterPath hump = HumpShape();
    const QRectF box = Fold(Hump);
    p.fillPath(hump, Vertical(box, {{0.0, Lighter(Palette::ShellLight, 0.4)}, {1.0, Palette::ShellLight}}));
    Bevel(p, hump, 5, 150, 70);
    // Viewfinder: dark glass with the room's light across it.
    const QRectF finder(1296, 86, 150, 52);
    const QPainterPath glass = RoundedRect(finder, 9);
    p.fillPath(RoundedRect(finder.adjusted(-6, -6, 6, 6), 13), QColor(40, 41, 45));
    p.fillPath(glass, Vertical(Fold(finder), {{0.0, QColor(58, 70, 86)}, {1.0, Palette::Glass}}));
    p.save();
    p.setClipPath(glass);
    QPainterPath glint;
    const QRectF g = Fold(finder);
    glint.moveTo(g.left() + 20, g.top());
    glint.lineTo(g.left() + 60, g.top());
    glint.lineTo(g.left() + 30, g.bottom());
    glint.lineTo(g.left() - 10, g.bottom());
    glint.closeSubpath();
    p.fillPath(glint, QColor(255, 255, 255, 40));
    p.restore();
    // Flash: a ribbed diffuser behind a clear cover.
    const QRectF flash(1476, 84, 156, 56);
    const QPainterPath cover = RoundedRect(flash, 7);
    p.fillPath(RoundedRect(flash.adjusted(-6, -6, 6, 6), 11), QColor(40, 41, 45));
    p.fillPath(cover, Vertical(Fold(flash), {{0.0, QColor(250, 250, 246)}, {1.0, QColor(206, 208, 206)}}));
    p.save();
    p.setClipPath(cover);
    const QRectF f = Fold(flash);
    for (double x = f.left() + 3; x < f.right(); x += 7)
        p.fillRect(QRectF(x, f.top(), 2.5, f.height()), QColor(150, 152, 150, 90));
    p.restore();
    Bevel(p, cover, 2, 160, 60);
}

void PaintRewindKnob(QPainter& p)
{
    const QRectF knob = Fold(RewindKnob);
    QPainterPath shape;
    shape.addRoundedRect(knob, 6, 6);
    p.fillPath(shape, Horizontal(knob, {{0.0, QColor(96, 98, 104)}, {0.3, QColor(62, 64, 70)}, {1.0, QColor(22, 23, 26)}}));
    p.save();
    p.setClipPath(shape);
    for (double x = knob.left() + 3; x < knob.right(); x += 6)
        p.fillRect(QRectF(x, knob.top() + 8, 2, knob.height()), QColor(0, 0, 0, 70));
    p.restore();
    const QRectF cap = knob.adjusted(-4, -4, 4, -knob.height() + 10);
    QPainterPath capShape;
    capShape.addRoundedRect(cap, 5, 5);
    p.fillPath(capShape, Chrome(cap));
}

void PaintShutterButton(QPainter& p)
{
    const QRectF collar = Fold(ShutterCollar);
    QPainterPath collarShape;
    collarShape.addRoundedRect(collar, 6, 6);
    p.fillPath(collarShape, Chrome(collar));
    const QRectF cap = Fold(QRectF(1784, 98, 92, 34));
    QPainterPath capShape;
    capShape.addRoundedRect(cap, 10, 10);
    p.fillPath(capShape, Vertical(cap, {{0.0, QColor(92, 94, 100)}, {1.0, QColor(28, 29, 32)}}));
    Bevel(p, capShape, 2, 120, 100);
}

// The panel the carousels lie on: flat, in the carousel picture's own colour, inside a
// sunken rim. The carousel picture keeps its proportions and so covers only part of the
// area; the rest must look like the same panel.
void PaintCarouselWell(QPainter& p)
{
    const QRectF area = QRectF(CarouselArea).adjusted(0, 0, 1, 1);
    const QPainterPath rim = RoundedRect(area.adjusted(-14, -14, 14, 14), 16);
    p.fillPath(rim, Vertical(Fold(area), {{0.0, QColor(20, 21, 24)}, {1.0, QColor(70, 72, 78)}}));
    Bevel(p, rim, 5, 70, 160, true);
    QPainterPath panel;
    panel.addRect(Fold(area));
    p.fillPath(panel, Palette::Panel);
}

void ClearWindow(QImage& image, const QRect& window)
{
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(window, Qt::transparent);
}

} // namespace

QImage DrawCameraFrame()
{
    QImage folded(static_cast<int>(CameraSize.width() - ColumnBand), static_cast<int>(CameraSize.height() - RowBand),
                  QImage::Format_ARGB32_Premultiplied);
    folded.fill(Qt::transparent);
    {
        QPainter p(&folded);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath body = RoundedRect(Body, BodyRadius);

        PaintLugs(p);
        PaintRewindKnob(p);
        PaintShutterButton(p);
        PaintHump(p);
        PaintShell(p, body);
        PaintLowerBody(p, body);
        PaintTrim(p, body);
        Bevel(p, body, 10, 150, 150);

        PaintGrip(p, QRectF(30, 492, 138, 928));
        PaintGrip(p, QRectF(1928, 492, 142, 928));
        PaintBezel(p, StripWindow, 22, 18);
        PaintBezel(p, PreviewWindow, 22, 20);
        PaintCarouselWell(p);
        PaintDialRing(p);
        PaintNewsLamp(p);
        PaintNamePlate(p);
        PaintShellLabels(p);
    }
    QImage camera = Unfold(folded);
    ClearWindow(camera, StripWindow);
    ClearWindow(camera, PreviewWindow);
    return camera.convertToFormat(QImage::Format_ARGB32);
}

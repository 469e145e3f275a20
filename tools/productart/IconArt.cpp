#include "IconArt.h"

#include "ArtKit.h"
#include "Glyphs.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>

namespace {

// The list's item pictures are square and scaled to the item size by the window.
constexpr int ItemSize = 500;

// Noise from a pixel's place alone: the tile repeats without a seam because each pixel
// of it is independent of its neighbours.
double Hash(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^ (static_cast<std::uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffu) / 65535.0;
}

// Points along an outline, each pushed sideways by a slow wave: a hand-drawn line.
QPainterPath Wobbly(const QPainterPath& outline, double amplitude, double phase)
{
    QPainterPath result;
    int index = 0;
    for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
        QPolygonF dense;
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[i + 1];
            const int steps = std::max(1, static_cast<int>(QLineF(a, b).length() / 6));
            for (int k = 0; k < steps; ++k)
                dense << a + (b - a) * (static_cast<double>(k) / steps);
        }
        if (!polygon.isEmpty())
            dense << polygon.last();
        for (int i = 0; i < dense.size(); ++i, ++index) {
            const double t = index * 0.09 + phase;
            dense[i] += QPointF(amplitude * std::sin(t * 1.7), amplitude * std::cos(t * 1.3));
        }
        result.addPolygon(dense);
    }
    return result;
}

} // namespace

QImage DrawStripTile()
{
    // A light-table surface, pale and slightly grainy, so dark and bright thumbnails both
    // stand out and the lists' black captions read.
    constexpr int Size = 64;
    QImage tile(Size, Size, QImage::Format_RGB32);
    for (int y = 0; y < Size; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < Size; ++x) {
            const double grain = (Hash(x, y, 17) - 0.5) * 7.0;
            const double weave = 1.5 * std::sin(2 * M_PI * (3 * x + 2 * y) / Size);
            const int v = static_cast<int>(std::lround(214 + grain + weave));
            row[x] = qRgb(v, v - 3, v - 10);
        }
    }
    return tile;
}

QImage DrawTransparentItem()
{
    return Canvas(ItemSize, ItemSize).Finish();
}

QImage DrawSelectedItem()
{
    // Drawn behind the selected photo, which covers at most the middle 90 %: the amber
    // border shows in the margin all round and the tint above and below wide photos.
    Canvas canvas(ItemSize, ItemSize);
    QPainter& p = canvas.Painter();
    QPainterPath frame;
    frame.addRoundedRect(QRectF(6, 6, ItemSize - 12, ItemSize - 12), 36, 36);
    p.fillPath(frame, WithAlpha(Palette::Amber, 90));
    p.setPen(QPen(Palette::Amber, 16));
    p.drawPath(frame);
    p.setPen(QPen(QColor(255, 236, 180), 4));
    p.drawPath(frame);
    return canvas.Finish();
}

QImage DrawPlaceholderCamera()
{
    // A sketched camera shown until a photo's thumbnail is ready. The window shrinks it
    // without smoothing, so the lines are thick enough to survive a tenth of the size.
    Canvas canvas(ItemSize, ItemSize);
    QPainter& p = canvas.Painter();
    QPainterPath outline;
    outline.addRoundedRect(QRectF(90, 170, 320, 200), 30, 30);
    outline.addEllipse(QPointF(250, 272), 68, 68);
    outline.addEllipse(QPointF(250, 272), 30, 30);
    outline.moveTo(300, 170);
    outline.lineTo(318, 132);
    outline.lineTo(380, 132);
    outline.lineTo(392, 170);
    outline.addRect(QRectF(118, 148, 52, 22));
    QPen pen(QColor(120, 116, 108, 220), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(Wobbly(outline, 4.0, 0.3));
    return canvas.Finish();
}

QImage DrawApplicationIcon(int size)
{
    // The camera seen from the front: pale shell, charcoal body, a big lens. Small sizes
    // leave out what would turn to mud.
    Canvas canvas(size, size);
    QPainter& p = canvas.Painter();
    const double s = size / 128.0;
    const bool detailed = size >= 48;
    const QRectF body(6 * s, 26 * s, 116 * s, 84 * s);
    QPainterPath shape;
    shape.addRoundedRect(body, 14 * s, 14 * s);
    QPainterPath hump;
    hump.addRoundedRect(QRectF(70 * s, 14 * s, 40 * s, 20 * s), 5 * s, 5 * s);
    shape = shape.united(hump);
    const double split = 54 * s;
    p.save();
    p.setClipRect(QRectF(0, 0, size, split));
    p.fillPath(shape, Vertical(body, {{0.0, Palette::ShellLight}, {0.5, Palette::ShellDark}}));
    p.setClipRect(QRectF(0, split, size, size));
    p.fillPath(shape, Vertical(body, {{0.3, Palette::BodyLight}, {1.0, Palette::BodyDark}}));
    p.restore();
    if (detailed) {
        p.fillRect(QRectF(body.left(), split - 1.5 * s, body.width(), 3 * s), Chrome(QRectF(0, split - 1.5 * s, 1, 3 * s)));
        Bevel(p, shape, 2 * s, 160, 120);
        p.fillRect(QRectF(78 * s, 19 * s, 22 * s, 10 * s), Palette::Glass);
    }
    const QPointF lens(64 * s, 70 * s);
    QPainterPath ring;
    ring.addEllipse(lens, 30 * s, 30 * s);
    p.fillPath(ring, Chrome(ring.boundingRect()));
    QPainterPath glass;
    glass.addEllipse(lens, 22 * s, 22 * s);
    QRadialGradient g(lens - QPointF(8 * s, 8 * s), 26 * s);
    g.setColorAt(0.0, QColor(90, 110, 140));
    g.setColorAt(1.0, Palette::Glass);
    p.fillPath(glass, g);
    QPainterPath glint;
    glint.addEllipse(QRectF(lens.x() - 12 * s, lens.y() - 14 * s, 11 * s, 8 * s));
    p.fillPath(glint, QColor(255, 255, 255, 170));
    if (detailed) {
        QPainterPath dot;
        dot.addEllipse(QPointF(20 * s, 40 * s), 5 * s, 5 * s);
        p.fillPath(dot, Palette::Red);
    }
    return canvas.Finish();
}

QImage DrawEnvelope(bool active)
{
    Canvas canvas(24, 24);
    QPainter& p = canvas.Painter();
    const QRectF box(1, 1, 22, 22);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(2.5, 5.5, 19, 13), 1.5, 1.5);
    p.fillPath(sheet, active ? QColor(255, 240, 206) : QColor(250, 250, 248));
    p.fillPath(Glyphs::Envelope(box), active ? Palette::AmberDeep : QColor(70, 72, 78));
    return canvas.Finish();
}

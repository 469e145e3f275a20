/*
 * Mixes colours, builds gradients and fonts, turns text into outlines and paints the layered rims
 * and shadows that give flat shapes depth. Shapes travel as QPainterPath, so lettering and
 * pictograms take the same shading, which stacks faint translucent layers. A caller opens a
 * Canvas, paints through its painter and ends with Finish.
 */
#include "ArtKit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

const QString SansFamily = QStringLiteral("DejaVu Sans");
const QString SerifFamily = QStringLiteral("DejaVu Serif");

// Rounds to the nearest whole value and pins it to 0..255, so a mix factor outside 0..1 saturates
// instead of giving QColor an invalid channel.
int Channel(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

void SetStops(QGradient& g, std::initializer_list<std::pair<double, QColor>> stops)
{
    for (const auto& stop : stops)
        g.setColorAt(stop.first, stop.second);
}

} // namespace

// Alpha is interpolated along with the colour. Red going from 58 to 31 at t = 0.45 gives 45.85,
// stored as 46.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor(Channel(a.red() + (b.red() - a.red()) * t), Channel(a.green() + (b.green() - a.green()) * t),
                  Channel(a.blue() + (b.blue() - a.blue()) * t), Channel(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QColor Lighter(const QColor& c, double amount)
{
    return Mix(c, QColor(255, 255, 255, c.alpha()), amount);
}

QColor Darker(const QColor& c, double amount)
{
    return Mix(c, QColor(0, 0, 0, c.alpha()), amount);
}

QColor WithAlpha(const QColor& c, int alpha)
{
    QColor result = c;
    result.setAlpha(alpha);
    return result;
}

// The gradient is tied to r in painter coordinates, not to the shape being filled, and beyond r
// the end colours continue. Pass the filled shape's own box to show the whole range of stops.
QLinearGradient Vertical(const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    SetStops(g, stops);
    return g;
}

QLinearGradient Horizontal(const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops)
{
    QLinearGradient g(r.topLeft(), r.topRight());
    SetStops(g, stops);
    return g;
}

QLinearGradient Chrome(const QRectF& r)
{
    return Vertical(r, {{0.0, QColor(252, 252, 252)},
                        {0.42, QColor(206, 208, 212)},
                        {0.5, QColor(128, 131, 138)},
                        {0.62, QColor(168, 171, 176)},
                        {1.0, QColor(232, 233, 235)}});
}

QFont SansFont(double pixelSize, bool bold)
{
    QFont font(SansFamily);
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont SerifFont(double pixelSize, bool bold, bool italic)
{
    QFont font(SerifFamily);
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

bool FontsAvailable()
{
    // The faces themselves: where one is missing, Qt draws a slanted or emboldened other
    // face under the same family name, and the pictures come out different.
    const QFontDatabase fonts;
    const QStringList sansStyles = fonts.styles(SansFamily), serifStyles = fonts.styles(SerifFamily);
    // QFontInfo reports the family Qt really matched, so a substituted font shows up as a
    // different name.
    return QFontInfo(SansFont(20)).family() == SansFamily && QFontInfo(SerifFont(20, true, true)).family() == SerifFamily &&
           sansStyles.contains(QStringLiteral("Book")) && sansStyles.contains(QStringLiteral("Bold")) &&
           serifStyles.contains(QStringLiteral("Bold Italic"));
}

QPainterPath TextPath(const QString& text, const QFont& font, const QPointF& centre, double letterSpacing)
{
    QFont spaced = font;
    if (letterSpacing != 0.0)
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    QPainterPath path;
    path.addText(0, 0, spaced, text);
    // Centring goes by the drawn outlines, not the font's line height, so the spacing after the
    // last letter does not push the word aside.
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}

void Bevel(QPainter& painter, const QPainterPath& shape, double width, int lightAlpha, int shadeAlpha, bool sunken)
{
    // Thin nested rims, each a little further in, add up to a soft falloff.
    const int steps = std::max(1, static_cast<int>(std::ceil(width)));
    const QColor light = sunken ? QColor(0, 0, 0, shadeAlpha / steps) : QColor(255, 255, 255, lightAlpha / steps);
    const QColor shade = sunken ? QColor(255, 255, 255, lightAlpha / steps) : QColor(0, 0, 0, shadeAlpha / steps);
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= steps; ++i) {
        const double d = width * i / steps;
        // Taking away a copy moved down and right leaves a strip along the upper-left edges. Width
        // 2 and alpha 150 give strips 1 and 2 pixels deep at alpha 75 each, so the very edge gets
        // both.
        painter.fillPath(shape.subtracted(shape.translated(d, d)), light);
        painter.fillPath(shape.subtracted(shape.translated(-d, -d)), shade);
    }
    painter.restore();
}

void Engrave(QPainter& painter, const QPainterPath& shape, const QColor& ink, const QColor& catchLight)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // The catch light goes first; the ink then covers all but the sliver below.
    painter.fillPath(shape.translated(0, 1.2), catchLight);
    painter.fillPath(shape, ink);
    painter.restore();
}

void DropShadow(QPainter& painter, const QPainterPath& shape, const QPointF& offset, double blur, int alpha)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QPainterPath moved = shape.translated(offset);
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        // Each stroke reaches blur * i / 6 beyond the outline, so all six overlap near the edge
        // and fewer further out. Alpha 130 gives 21 per stroke after integer division. Cast the
        // shadow before filling the shape, which hides its inner part.
        QPen pen(QColor(0, 0, 0, alpha / steps), 2.0 * blur * i / steps);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(moved);
    }
    painter.fillPath(moved, QColor(0, 0, 0, alpha / 2));
    painter.restore();
}

QImage NewImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

Canvas::Canvas(int width, int height) : image(NewImage(width, height)), painter(std::make_unique<QPainter>(&image))
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
}

QImage Canvas::Finish()
{
    // Destroying the painter ends the painting before the pixels are converted. The pointer is
    // null afterwards, so Painter() must not be called again.
    painter.reset();
    return image.convertToFormat(QImage::Format_ARGB32);
}

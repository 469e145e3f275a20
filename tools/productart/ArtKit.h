#pragma once

// The palette, light and small drawing helpers that every picture of the product shares,
// so the camera, its buttons and the dialogs' pictures read as one moulded object lit
// from the top left.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>

class QPainter;

namespace Palette {
// Pale warm-grey plastic of the top shell, lit from above.
const QColor ShellLight(236, 235, 230);
const QColor ShellMid(208, 207, 202);
const QColor ShellDark(168, 167, 163);
// Charcoal body around the preview.
const QColor BodyLight(58, 60, 65);
const QColor BodyDark(31, 32, 36);
// The recessed carousel panel: one flat colour, so the panel picture, scaled and
// centred at any size, joins the camera's own panel without an edge.
const QColor Panel(30, 31, 35);
// Moulded keys.
const QColor KeyLight(244, 243, 239);
const QColor KeyDark(196, 196, 194);
const QColor KeyEdge(96, 97, 101);
const QColor Ink(44, 46, 51);          // glyphs and labels on light plastic
const QColor InkLight(226, 227, 229);  // glyphs and labels on dark plastic
const QColor Red(204, 58, 44);
const QColor RedDark(140, 32, 24);
const QColor Amber(255, 172, 40);
const QColor AmberDeep(214, 112, 18);
const QColor Glass(22, 28, 36);
} // namespace Palette

// A button image's look: the two checkable states and the pointer over it.
enum class ButtonState { Normal, Hover, Pressed, Active, ActiveHover };

QColor Mix(const QColor& a, const QColor& b, double t);
QColor Lighter(const QColor& c, double amount);  // towards white by amount 0..1
QColor Darker(const QColor& c, double amount);   // towards black by amount 0..1
QColor WithAlpha(const QColor& c, int alpha);

QLinearGradient Vertical(const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops);
QLinearGradient Horizontal(const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops);
// Polished metal: a bright sky above a dark horizon, the way chrome trim reflects a room.
QLinearGradient Chrome(const QRectF& r);

// DejaVu Sans (Book and Bold) and DejaVu Serif Bold Italic, from Debian's packages
// fonts-dejavu-core and fonts-dejavu-extra; the tool refuses to draw with anything else,
// so a rerun gives the same pixels.
QFont SansFont(double pixelSize, bool bold = true);
QFont SerifFont(double pixelSize, bool bold, bool italic);
bool FontsAvailable();

// Text as a path whose box is centred on `centre`, with extra spacing between letters.
QPainterPath TextPath(const QString& text, const QFont& font, const QPointF& centre, double letterSpacing = 0.0);

// A rim light on the upper-left inside edge and a shade on the lower-right one, `width`
// pixels deep: what makes a flat shape read as raised (or sunken, with `sunken`).
void Bevel(QPainter& painter, const QPainterPath& shape, double width, int lightAlpha, int shadeAlpha, bool sunken = false);

// Glyph or text cut into the surface: the shape in `ink`, with a one-pixel catch light
// below it so it looks pressed into the plastic.
void Engrave(QPainter& painter, const QPainterPath& shape, const QColor& ink, const QColor& catchLight);

// A soft shadow of `shape` below it, built from a few widening translucent copies.
void DropShadow(QPainter& painter, const QPainterPath& shape, const QPointF& offset, double blur, int alpha);

QImage NewImage(int width, int height);  // premultiplied ARGB, fully transparent

// A picture being drawn: a transparent image with an antialiasing painter on it.
class Canvas
{
public:
    Canvas(int width, int height);
    QPainter& Painter() { return *painter; }
    // Ends the painting and hands the picture over in the format the files are written in.
    QImage Finish();

private:
    QImage image;
    std::unique_ptr<QPainter> painter;
};

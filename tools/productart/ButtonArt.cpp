/*
 * Paints a button's picture for one state, choosing the drawing function by the button's kind.
 * Each of these opens a Canvas of the button's size, paints from back to front and returns the
 * finished image. The state acts through a few shared helpers: the tests for hover, active and
 * pressed, Travel for how far a face sinks and Shade for how bright it is. Margins and line widths
 * are fixed pixels at the design size, while round parts and most glyphs scale with the button.
 */
#include "ButtonArt.h"

#include "Glyphs.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace {

using ProductGeometry::Button;
using ProductGeometry::ButtonKind;
using ProductGeometry::Glyph;

// ActiveHover passes both this test and IsActive, while Pressed passes neither, so a pressed
// button shows no hover glow and no latched lamp.
bool IsHover(ButtonState s)
{
    return s == ButtonState::Hover || s == ButtonState::ActiveHover;
}

bool IsActive(ButtonState s)
{
    return s == ButtonState::Active || s == ButtonState::ActiveHover;
}

bool IsPressed(ButtonState s)
{
    return s == ButtonState::Pressed;
}

// How far the key's face has travelled down: pressed keys sink, latched keys stay a
// little down.
double Travel(ButtonState s)
{
    // In pixels, before the caller's own scaling: RoundKey takes 0.6 of it, so a pressed cap drops
    // 1.8 and a latched one 0.9.
    return IsPressed(s) ? 3.0 : IsActive(s) ? 1.5 : 0.0;
}

// Plastic catches more light under the pointer and less when pushed into the body.
QColor Shade(const QColor& c, ButtonState s, double hoverLift, double pressSink)
{
    // At most one of the two steps has an effect, because no state is both hovered and pressed. A
    // red of 244 with lift 0.35 and sink 0.1 becomes 248 under the pointer and 220 when pressed.
    return Darker(Lighter(c, IsHover(s) ? hoverLift : 0.0), IsPressed(s) ? pressSink : 0.0);
}

// A domed cap lit from the top left.
QRadialGradient Dome(const QPointF& centre, double radius, const QColor& top, const QColor& bottom)
{
    // The light's centre sits about 0.53 radii up and left of the middle, so the farthest rim
    // point is about 1.53 radii away. The gradient ends at 1.45, which brings in the full bottom
    // colour just before the lower-right edge.
    QRadialGradient dome(centre - QPointF(radius * 0.32, radius * 0.42), radius * 1.45);
    dome.setColorAt(0.0, top);
    dome.setColorAt(1.0, bottom);
    return dome;
}

QPainterPath Disc(const QPointF& centre, double radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

QRectF Square(const QPointF& centre, double half)
{
    return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
}

// Only Maximise looks at active; the other glyphs are the same in both latch states.
QPainterPath GlyphPath(Glyph glyph, const QRectF& box, bool active)
{
    switch (glyph) {
    case Glyph::Disk: return Glyphs::Disk(box);
    case Glyph::Cloud: return Glyphs::CloudUpload(box);
    case Glyph::Die: return Glyphs::Die(box);
    case Glyph::DoubleExposure: return Glyphs::DoubleExposure(box);
    case Glyph::Power: return Glyphs::Power(box);
    case Glyph::Question: return Glyphs::Question(box);
    // A maximised camera offers the way back.
    case Glyph::Maximise: return active ? Glyphs::Restore(box) : Glyphs::Maximise(box);
    case Glyph::Left: return Glyphs::ArrowLeft(box);
    case Glyph::Right: return Glyphs::ArrowRight(box);
    case Glyph::Plus: return Glyphs::Plus(box);
    case Glyph::Minus: return Glyphs::Minus(box);
    case Glyph::Broadcast: return Glyphs::Broadcast(box);
    case Glyph::None: break;
    }
    // An empty path makes Engrave paint nothing, so a button without a glyph needs no special case
    // in the callers.
    return QPainterPath();
}

// A soft amber halo round a shape: the pointer is over it.
void HoverGlow(QPainter& p, const QPainterPath& shape)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    // Strokes 4.8, 3.2 and 1.6 pixels wide overlap on the outline, so the halo is strongest there
    // and reaches 2.4 pixels outwards. Callers draw it last, as half of it lies on the shape
    // itself.
    for (int i = 3; i >= 1; --i) {
        p.setPen(QPen(WithAlpha(Palette::Amber, 70), 1.6 * i));
        p.drawPath(shape);
    }
    p.restore();
}

// A small lamp: lit when the key is latched on.
void Indicator(QPainter& p, const QPointF& centre, double radius, bool lit)
{
    // The glow spreads to three radii and fades to nothing there. It is painted before the dark
    // rim and the lens so that they stay crisp on top.
    if (lit) {
        QRadialGradient glow(centre, radius * 3);
        glow.setColorAt(0.0, WithAlpha(Palette::Amber, 170));
        glow.setColorAt(1.0, WithAlpha(Palette::Amber, 0));
        p.fillPath(Disc(centre, radius * 3), glow);
    }
    p.fillPath(Disc(centre, radius + 1.2), QColor(40, 40, 44));
    p.fillPath(Disc(centre, radius), lit ? Dome(centre, radius, QColor(255, 246, 200), Palette::AmberDeep)
                                         : Dome(centre, radius, QColor(120, 96, 70), QColor(52, 40, 30)));
}

// A chrome ring with a shadow under it, the collar round every round key.
void Collar(QPainter& p, const QPainterPath& ring, double shadow)
{
    // One number serves as both the drop and the blur, so a larger value gives a collar that seems
    // to stand higher.
    DropShadow(p, ring, QPointF(0, shadow), shadow, 130);
    p.fillPath(ring, Chrome(ring.boundingRect()));
    Bevel(p, ring, 2, 150, 100);
}

QImage Key(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    const double travel = Travel(s);
    // Travel moves the body without resizing it: 3 pixels above and 10 below at rest become 6 and
    // 7 when pressed.
    const QRectF body(4, 3 + travel, b.size.width() - 8, b.size.height() - 13);
    QPainterPath key;
    key.addRoundedRect(body, 16, 16);
    // The offset shrinks by as much as the body sinks, so the shadow keeps its place while the key
    // approaches it. Pressed, the offset is 2 and the blur 1.6.
    DropShadow(p, key, QPointF(0, 5 - travel), 4 - travel * 0.8, 130);
    p.fillPath(key, Vertical(body, {{0.0, Shade(Palette::KeyLight, s, 0.35, 0.1)}, {1.0, Shade(Palette::KeyDark, s, 0.35, 0.1)}}));
    // The face is dished: a slightly darker inner field, lighter at its lower edge.
    QPainterPath face;
    const QRectF faceRect = body.adjusted(7, 6, -7, -7);
    face.addRoundedRect(faceRect, 11, 11);
    p.fillPath(face, Vertical(faceRect, {{0.0, QColor(0, 0, 0, 18)}, {1.0, QColor(255, 255, 255, 40)}}));
    Bevel(p, key, 3, 200, 70);
    p.setPen(QPen(Palette::KeyEdge, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(key);
    const QRectF glyphBox(body.center().x() - 26, body.top() + 10, 52, 52);
    // The glyph stays the same on a latched key; the lamp in the corner tells the state instead.
    Engrave(p, GlyphPath(b.glyph, glyphBox, false), Palette::Ink, QColor(255, 255, 255, 190));
    Engrave(p, TextPath(b.label, SansFont(21), QPointF(body.center().x(), body.top() + 80)), Palette::Ink,
            QColor(255, 255, 255, 190));
    if (b.checkable)
        Indicator(p, QPointF(body.right() - 17, body.top() + 16), 5, IsActive(s));
    if (IsHover(s))
        HoverGlow(p, key);
    return canvas.Finish();
}

// A round key: chrome collar, domed cap, pictogram. Red for the exit, dark otherwise.
QImage RoundKey(const Button& b, ButtonState s, const QColor& capTop, const QColor& capBottom, double glyphScale)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    // The radius comes from the width alone, so a button lower than it is wide would have its
    // collar cut off.
    const double radius = b.size.width() / 2.0 - 4;
    const QPointF centre(b.size.width() / 2.0, b.size.height() / 2.0 - 1);
    const QPainterPath collar = Disc(centre, radius);
    Collar(p, collar, 3);
    // Only the cap and its glyph move; the collar belongs to the body and stays put.
    const QPointF capCentre = centre + QPointF(0, Travel(s) * 0.6);
    const double capRadius = radius * 0.84;
    const QPainterPath cap = Disc(capCentre, capRadius);
    // This dark well does not follow the cap. When the cap drops 1.8 pixels the gap above it
    // widens from 1.5 to 3.3, which makes the key look pushed in.
    p.fillPath(Disc(centre, capRadius + 1.5), QColor(20, 20, 22));
    p.fillPath(cap, Dome(capCentre, capRadius, Shade(capTop, s, 0.18, 0.18), Shade(capBottom, s, 0.09, 0.18)));
    Bevel(p, cap, 2, 90, 80);
    // Active is tested first, so a latched key keeps its amber glyph under the pointer and shows
    // the hover by its glow and lighter cap.
    const QColor ink = IsActive(s) ? Palette::Amber : IsHover(s) ? QColor(255, 255, 255) : Palette::InkLight;
    Engrave(p, GlyphPath(b.glyph, Square(capCentre, capRadius * glyphScale), IsActive(s)), ink, QColor(0, 0, 0, 110));
    if (IsHover(s))
        HoverGlow(p, collar);
    return canvas.Finish();
}

// The news lamp: amber glass, dim until there is news.
QImage Lamp(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    const QPointF centre(b.size.width() / 2.0, b.size.height() / 2.0);
    const double radius = b.size.width() / 2.0 - 3;
    const bool lit = IsActive(s);
    // The outer colour has a hover lift of zero, so the pointer brightens the middle of the glass
    // while its rim stays dark.
    QRadialGradient glass = Dome(centre, radius, Shade(lit ? QColor(255, 236, 160) : QColor(176, 120, 60), s, 0.2, 0.2),
                                 Shade(lit ? Palette::AmberDeep : QColor(66, 38, 18), s, 0.0, 0.2));
    // Dome sets only the stops at 0 and 1; this third one gives the glass its main colour between
    // the bright spot and the rim.
    glass.setColorAt(0.6, Shade(lit ? Palette::Amber : QColor(118, 70, 30), s, 0.2, 0.2));
    const QPainterPath dome = Disc(centre, radius);
    p.fillPath(dome, glass);
    Engrave(p, Glyphs::Broadcast(Square(centre, radius * 0.58)), lit ? QColor(150, 70, 10, 220) : QColor(50, 28, 12, 200),
            QColor(255, 255, 255, lit ? 90 : 40));
    // The glass's reflection of the room.
    QPainterPath shine;
    shine.addEllipse(QRectF(centre.x() - radius * 0.6, centre.y() - radius * 0.8, radius * 0.9, radius * 0.5));
    // Painted after the glyph, so the reflection lies over it as if the sign were inside the
    // glass.
    p.fillPath(shine, Vertical(shine.boundingRect(), {{0.0, QColor(255, 255, 255, 150)}, {1.0, QColor(255, 255, 255, 0)}}));
    Bevel(p, dome, 2, 60, 120);
    if (IsHover(s))
        HoverGlow(p, Disc(centre, radius - 1));
    return canvas.Finish();
}

QImage PadKey(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    const double travel = Travel(s) * 0.6;
    // Both the top and the bottom take the travel, so the key shifts down at constant height; 2.2
    // pixels are left below it when pressed.
    const QRectF body = QRectF(QPointF(0, 0), b.size).adjusted(3, 3 + travel, -3, -4 + travel);
    QPainterPath key;
    key.addRoundedRect(body, 8, 8);
    DropShadow(p, key, QPointF(0, 2 - travel), 2, 150);
    p.fillPath(key, Vertical(body, {{0.0, Shade(QColor(84, 86, 92), s, 0.14, 0.3)}, {1.0, Shade(QColor(44, 46, 50), s, 0.14, 0.3)}}));
    Bevel(p, key, 2, 110, 120);
    const QColor ink = IsHover(s) ? QColor(255, 255, 255) : Palette::InkLight;
    // The shorter side sets the size, so the glyph box, 72% of that side, also fits a key that is
    // not square.
    const double half = std::min(body.width(), body.height()) * 0.36;
    Engrave(p, GlyphPath(b.glyph, Square(body.center(), half), false), ink, QColor(0, 0, 0, 120));
    if (IsHover(s))
        HoverGlow(p, key);
    return canvas.Finish();
}

QImage PadCentre(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    const double travel = Travel(s) * 0.7;
    const QPointF centre(b.size.width() / 2.0, b.size.height() / 2.0 - 1 + travel);
    const double radius = std::min(b.size.width(), b.size.height()) / 2.0 - 5;
    const QPainterPath cap = Disc(centre, radius);
    // As in Key, the offset gives back what the cap has travelled: 3 at rest, 0.9 when pressed.
    DropShadow(p, cap, QPointF(0, 3 - travel), 3, 150);
    p.fillPath(cap, Dome(centre, radius, Shade(Palette::KeyLight, s, 0.35, 0.12), Shade(Palette::KeyDark, s, 0.35, 0.12)));
    Bevel(p, cap, 2, 190, 80);
    p.setPen(QPen(Palette::KeyEdge, 1.2));
    // The painter's brush is still the default, none, so this draws the outline without filling
    // over the cap.
    p.drawPath(cap);
    Engrave(p, TextPath(b.label, SansFont(19), centre, 1.0), Palette::Ink, QColor(255, 255, 255, 190));
    if (IsHover(s))
        HoverGlow(p, cap);
    return canvas.Finish();
}

// Ribs across the bottom-right corner, the usual sign that a corner can be dragged.
QImage Grip(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    const double w = b.size.width(), h = b.size.height();
    const QColor ridge = IsPressed(s) ? Palette::Amber : IsHover(s) ? QColor(230, 230, 232) : QColor(150, 152, 158);
    for (int i = 0; i < 4; ++i) {
        // Gives 12, 23, 34 and 45, the distance of each rib's ends from the corner point. The
        // longest rib ends 51 pixels from the picture's right and bottom sides, so a smaller
        // button would cut it off.
        const double d = 12 + i * 11;
        p.setPen(QPen(QColor(0, 0, 0, 170), 3.2, Qt::SolidLine, Qt::RoundCap));
        // The dark line lies 2 pixels nearer the corner on both axes and goes first, so it shows
        // as a groove beside the ridge.
        p.drawLine(QPointF(w - 6, h - 6 - d + 2), QPointF(w - 6 - d + 2, h - 6));
        p.setPen(QPen(ridge, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w - 6, h - 6 - d), QPointF(w - 6 - d, h - 6));
    }
    return canvas.Finish();
}

// Looks only at hover and press, so a latched button of this kind is drawn just like an unlatched
// one.
QImage SmallRound(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    // The disc fills the picture but for room for its shadow, so the whole click target shows.
    const QPointF centre(b.size.width() / 2.0, b.size.height() / 2.0);
    const double radius = b.size.width() / 2.0 - 3;
    const QPainterPath ring = Disc(centre, radius);
    DropShadow(p, ring, QPointF(0, 1.5), 1.5, 140);
    p.fillPath(ring, Chrome(ring.boundingRect()));
    const QPainterPath cap = Disc(centre + QPointF(0, IsPressed(s) ? 1 : 0), radius - 3);
    p.fillPath(cap, Vertical(cap.boundingRect(), {{0.0, Shade(QColor(80, 82, 88), s, 0.2, 0.35)}, {1.0, Shade(QColor(34, 35, 39), s, 0.2, 0.35)}}));
    const QColor ink = IsHover(s) ? Palette::Amber : Palette::InkLight;
    Engrave(p, GlyphPath(b.glyph, Square(centre, radius * 0.55), false), ink, QColor(0, 0, 0, 120));
    return canvas.Finish();
}

// The carousels' switch: a power key whose symbol glows amber while the part is on.
QImage Switch(const Button& b, ButtonState s)
{
    Canvas canvas(b.size.width(), b.size.height());
    QPainter& p = canvas.Painter();
    const QPointF centre(b.size.width() / 2.0, b.size.height() / 2.0);
    const double radius = b.size.width() / 2.0 - 5;
    const bool on = IsActive(s);
    Collar(p, Disc(centre, radius), 2);
    const QPointF capCentre = centre + QPointF(0, IsPressed(s) ? 1.5 : 0);
    p.fillPath(Disc(capCentre, radius - 4), Dome(capCentre, radius, Shade(QColor(84, 86, 92), s, 0.18, 0.3),
                                                 Shade(QColor(26, 27, 30), s, 0.18, 0.3)));
    const QPainterPath symbol = Glyphs::Power(Square(capCentre, radius * 0.55));
    if (on) {
        p.save();
        p.setBrush(Qt::NoBrush);
        // Strokes of 6.6, 4.4 and 2.2 pixels build the glow. The symbol is filled afterwards,
        // which keeps its edges sharp.
        for (int i = 3; i >= 1; --i) {
            p.setPen(QPen(WithAlpha(Palette::Amber, 60), 2.2 * i));
            p.drawPath(symbol);
        }
        p.restore();
    }
    const QColor off = IsHover(s) ? QColor(220, 220, 224) : QColor(128, 130, 136);
    // Hover brightens the symbol in either position without hiding it: amber is mixed 40% towards
    // white when on, and the grey gets lighter when off.
    p.fillPath(symbol, on ? Lighter(Palette::Amber, IsHover(s) ? 0.4 : 0.0) : off);
    return canvas.Finish();
}

} // namespace

QImage DrawButton(const Button& b, ButtonState s)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a newly added kind.
    switch (b.kind) {
    case ButtonKind::Key: return Key(b, s);
    case ButtonKind::RoundDark: return RoundKey(b, s, QColor(92, 94, 100), QColor(24, 25, 28), 0.52);
    case ButtonKind::RoundRed: return RoundKey(b, s, QColor(240, 98, 80), Palette::RedDark, 0.5);
    case ButtonKind::Lamp: return Lamp(b, s);
    case ButtonKind::PadKey: return PadKey(b, s);
    case ButtonKind::PadCentre: return PadCentre(b, s);
    case ButtonKind::Grip: return Grip(b, s);
    case ButtonKind::SmallRound: return SmallRound(b, s);
    case ButtonKind::Switch: return Switch(b, s);
    }
    // Reached only when kind matches none of the cases; the result is then a null image.
    return QImage();
}

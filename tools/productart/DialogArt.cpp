#include "DialogArt.h"

#include "ArtKit.h"
#include "IconArt.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace {

// Headers sit above the dialogs' forms, which are about this wide at the usual font size.
constexpr int HeaderWidth = 480, HeaderHeight = 90;

} // namespace

QImage DrawDialogHeader(const GlyphMaker& glyph, const QString& title)
{
    // A strip of the camera's body: charcoal with the chrome trim, a light key carrying
    // the dialog's pictogram, and the dialog's purpose in plain type.
    Canvas canvas(HeaderWidth, HeaderHeight);
    QPainter& p = canvas.Painter();
    const QRectF band(2, 2, HeaderWidth - 4, HeaderHeight - 6);
    QPainterPath shape;
    shape.addRoundedRect(band, 12, 12);
    DropShadow(p, shape, QPointF(0, 2), 2, 90);
    p.fillPath(shape, Vertical(band, {{0.0, Palette::BodyLight}, {1.0, Palette::BodyDark}}));
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(band.left(), band.bottom() - 7, band.width(), 7), Chrome(QRectF(0, band.bottom() - 7, 1, 7)));
    p.restore();
    Bevel(p, shape, 3, 80, 120);
    const QRectF keyRect(16, 13, 62, 58);
    QPainterPath key;
    key.addRoundedRect(keyRect, 10, 10);
    DropShadow(p, key, QPointF(0, 2), 2, 120);
    p.fillPath(key, Vertical(keyRect, {{0.0, Palette::KeyLight}, {1.0, Palette::KeyDark}}));
    Bevel(p, key, 2, 200, 70);
    Engrave(p, glyph(keyRect.adjusted(12, 10, -12, -10)), Palette::Ink, QColor(255, 255, 255, 190));
    const QPainterPath heading = TextPath(title, SansFont(30), QPointF(0, 0));
    const QPainterPath maker = TextPath(QStringLiteral("Ombrel"), SerifFont(18, true, true), QPointF(0, 0));
    // Left-aligned after the key: heading above, product name under it in amber.
    const double left = 98;
    p.fillPath(heading.translated(left - heading.boundingRect().left(), 36 - heading.boundingRect().center().y()),
               Palette::InkLight);
    p.fillPath(maker.translated(left + 1 - maker.boundingRect().left(), 67 - maker.boundingRect().center().y()),
               Palette::Amber);
    return canvas.Finish();
}

QImage DrawProductLogo()
{
    // The camera icon beside the name, on the about box's own background.
    constexpr int Width = 460, Height = 140;
    Canvas canvas(Width, Height);
    QPainter& p = canvas.Painter();
    p.drawImage(QPointF(10, 6), DrawApplicationIcon(128));
    QPainterPath name = TextPath(QStringLiteral("Ombrel"), SerifFont(86, true, true), QPointF(0, 0), 1.0);
    // Shrunk to the room right of the icon.
    const double room = Width - 150 - 12, fit = std::min(1.0, room / name.boundingRect().width());
    name = QTransform::fromScale(fit, fit).map(name);
    const QPointF at(150 - name.boundingRect().left(), 72 - name.boundingRect().center().y());
    p.fillPath(name.translated(at + QPointF(0, 2)), QColor(0, 0, 0, 60));
    p.fillPath(name.translated(at), Vertical(name.translated(at).boundingRect(), {{0.0, Palette::BodyLight}, {1.0, Palette::BodyDark}}));
    return canvas.Finish();
}

QImage DrawCompanyLogo()
{
    // The publisher's name set in capitals in a rounded badge; it stands beside the
    // copyright line at the bottom of the about box.
    constexpr int Width = 160, Height = 64;
    Canvas canvas(Width, Height);
    QPainter& p = canvas.Painter();
    const QRectF badge(3, 6, Width - 6, Height - 12);
    QPainterPath shape;
    shape.addRoundedRect(badge, 10, 10);
    p.fillPath(shape, Vertical(badge, {{0.0, Palette::BodyLight}, {1.0, Palette::BodyDark}}));
    Bevel(p, shape, 2, 80, 120);
    p.fillPath(TextPath(QStringLiteral("CASKEL"), SansFont(26), badge.center(), 4.0), Palette::InkLight);
    p.fillRect(QRectF(badge.left() + 18, badge.bottom() - 10, badge.width() - 36, 2), WithAlpha(Palette::Amber, 200));
    return canvas.Finish();
}

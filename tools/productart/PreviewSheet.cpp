/*
 * Composes one large picture for judging the drawn artwork: the camera window at five sizes, a
 * table of the buttons in their states, and a sheet of dialog pictures and icons. The pictures
 * come in a map keyed by resource path. For a window, FrameCamera fits the camera picture to the
 * wanted size and returns a mapping through which the rest is placed, so contents follow the
 * stretched bands. Painting runs from back to front: preview photo and photo strip, the camera
 * with its transparent windows over them, then the carousel panel and the buttons.
 */
#include "PreviewSheet.h"

#include "ArtKit.h"
#include "ProductGeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using namespace ProductGeometry;

// The window's way of fitting the camera picture to a size: scale with the aspect kept,
// then repeat the column or row band to fill the rest, and map design points accordingly.
struct FramedCamera
{
    // The camera picture at the full target size, with the band already repeated.
    QImage canvas;
    // Pixels per design unit, before any stretching.
    double scale = 1.0;
    // Pixels gained by repeating a band. FrameCamera sets at most one of them above zero, since
    // scaling with the aspect kept makes one side fit exactly.
    int extraWidth = 0, extraHeight = 0;
    // Edges of the stretch bands in the scaled picture, before the extra pixels are put in.
    int left = 0, top = 0, right = 0, bottom = 0;

    // Takes a design point to a window pixel. Points before a band are only scaled, points past it
    // move by the whole extra, and points inside move in proportion: with left 100, right 200 and
    // extraWidth 300, x 150 becomes 300 and x 250 becomes 550.
    QPoint Map(const QPoint& p) const
    {
        double x = p.x() * scale, y = p.y() * scale;
        if (extraWidth != 0)
            x += x > right ? extraWidth : x > left ? extraWidth * (x - left) / (right - left) : 0.0;
        if (extraHeight != 0)
            y += y > bottom ? extraHeight : y > top ? extraHeight * (y - top) / (bottom - top) : 0.0;
        return QPoint(static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)));
    }

    // QRect's bottomRight is the last pixel inside, so both corner pixels are mapped and the
    // result includes them both.
    QRect Map(const QRect& r) const { return QRect(Map(r.topLeft()), Map(r.bottomRight())); }
};

// The picture must not be null, because its width divides the scale. Take a 200 by 100 picture and
// a 100 by 80 target: P is 100 by 50 and 30 rows are missing, which the row band has to supply.
FramedCamera FrameCamera(const QImage& picture, const QSize& size)
{
    FramedCamera f;
    const int W = size.width(), H = size.height();
    const QImage P = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int w = P.width(), h = P.height();
    f.scale = static_cast<double>(w) / picture.width();
    f.canvas = NewImage(W, H);
    const int L = static_cast<int>(StretchLeft * w), R = static_cast<int>(StretchRight * w);
    const int T = static_cast<int>(StretchTop * h), B = static_cast<int>(StretchBottom * h);
    f.left = L, f.right = R, f.top = T, f.bottom = B;
    // Where the parts right of and below the bands start, so that they end flush with the target's
    // edges. In the example, with T 20 and B 30, yb is 80 - 50 + 30 = 60.
    const int xr = W - w + R, yb = H - h + B;
    QPainter p(&f.canvas);
    // Source and target have the same size, so pixels are copied one to one and the corners keep
    // their shape.
    auto copy = [&](double tx, double ty, double tw, double th, double sx, double sy) {
        p.drawImage(QRectF(tx, ty, tw, th), P, QRectF(sx, sy, tw, th));
    };
    copy(0, 0, L, T, 0, 0);
    copy(xr, 0, W - xr, T, R, 0);
    copy(xr, yb, W - xr, H - yb, R, B);
    copy(0, yb, L, H - yb, 0, B);
    // True when the scaled width equals the target width, so only rows need repeating. An exact
    // fit lands here as well: extraHeight is 0 and the loop lays the band once.
    if (xr - L == R - L) {
        copy(L, 0, R - L, T, L, 0);
        copy(L, yb, R - L, H - yb, L, B);
        f.extraHeight = yb - B;
        // Fills from T down to yb with whole rows of the band, the last piece cut to what is left.
        // In the example 40 rows are filled by four pieces of 10; a gap of 45 would end with a
        // piece of 5.
        for (int remaining = yb - T; remaining > 0;) {
            const int piece = std::min(B - T, remaining);
            p.drawImage(QRectF(0, yb - remaining, W, piece), P, QRectF(0, T, w, piece));
            remaining -= piece;
        }
    } else if (yb - T == B - T) {
        // The height fits here instead, so the side parts are copied once and the column band is
        // repeated over the full height.
        copy(0, T, L, B - T, 0, T);
        copy(xr, T, W - xr, B - T, R, T);
        f.extraWidth = xr - R;
        for (int remaining = xr - L; remaining > 0;) {
            const int piece = std::min(R - L, remaining);
            p.drawImage(QRectF(xr - remaining, 0, piece, H), P, QRectF(L, 0, piece, h));
            remaining -= piece;
        }
    }
    return f;
}

// A stand-in photo: a warm evening over hills, enough to judge the frame against.
QImage SamplePhoto(const QSize& size, double hue)
{
    // The new image holds undefined pixels until the gradient below covers all of it.
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), size);
    // Hues are wrapped because fromHsvF takes 0 to 1: a shift of 0.49 turns 0.58 into 1.07, which
    // becomes 0.07.
    p.fillRect(r, Vertical(r, {{0.0, QColor::fromHsvF(std::fmod(0.58 + hue, 1.0), 0.45, 0.85)},
                               {0.55, QColor::fromHsvF(std::fmod(0.08 + hue, 1.0), 0.55, 0.98)},
                               {1.0, QColor(60, 50, 40)}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 180));
    // The sun's lower edge is at 0.42 + 0.08 = 0.50 of the height, just where the highest hill can
    // reach, so the hills painted next don't cover it.
    p.drawEllipse(QPointF(r.width() * 0.68, r.height() * 0.42), r.height() * 0.08, r.height() * 0.08);
    // Back to front: each layer starts a tenth of the height lower and is darker, from (70, 80,
    // 60) to (30, 36, 24). The outline starts and ends on the bottom edge, so the fill reaches
    // down to it.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills(QPointF(0, r.height()));
        for (int i = 0; i <= 40; ++i) {
            const double x = r.width() * i / 40.0;
            const double y = r.height() * (0.55 + 0.1 * layer + 0.05 * std::sin(i * 0.5 + layer * 1.7));
            hills.lineTo(x, y);
        }
        hills.lineTo(r.width(), r.height());
        p.fillPath(hills, QColor(70 - 20 * layer, 80 - 22 * layer, 60 - 18 * layer));
    }
    return photo;
}

void TileBackground(QPainter& p, const QRect& area, const QImage& tile)
{
    // The clip trims the tiles that overshoot the right and bottom edges. The tile must not be
    // empty, since its size is the step of both loops.
    p.save();
    p.setClipRect(area);
    for (int y = area.top(); y <= area.bottom(); y += tile.height())
        for (int x = area.left(); x <= area.right(); x += tile.width())
            p.drawImage(x, y, tile);
    p.restore();
}

// A strip of thumbnails the way the list lays them out: square cells of the strip's
// height (less the caption), the picture at most 90 % of the cell, the selected one over
// its highlight.
void PaintStrip(QPainter& p, const QRect& area, const QMap<QString, QImage>& images, bool captions, int selected)
{
    TileBackground(p, area, images.value(QStringLiteral(":/icons/thumbnail-bg-tile.png")));
    // A captioned strip 120 high gives 20 to the caption and leaves cells of 100; without captions
    // the cell takes the full height.
    const int captionHeight = captions ? std::max(12, area.height() / 6) : 0;
    const int cell = area.height() - captionHeight;
    const QImage placeholder = images.value(QStringLiteral(":/icons/squiggley_camera.png"));
    const QImage active = images.value(QStringLiteral(":/icons/thumbnail_active.png"));
    // Rounded up, so a partly visible last cell is counted.
    const int count = (area.width() + cell - 1) / cell;
    // With captions the selected cell is centred: for width 500, cell 100 and selected 2, the row
    // starts at 200 - 200 = 0 and cell 2 lies at 200. Without captions the row starts at the left
    // edge.
    const int firstX = captions ? area.left() + (area.width() - cell) / 2 - selected * cell : area.left();
    const QStringList names = {QStringLiteral("Faded"), QStringLiteral("Yellowed"), QStringLiteral("Teal"),
                               QStringLiteral("Velvet"), QStringLiteral("Emerald")};
    p.save();
    p.setClipRect(area);
    for (int i = 0; i < count + 2; ++i) {
        const QRect box(firstX + i * cell, area.top(), cell, cell);
        if (i == selected && !captions)
            p.drawImage(box, active);
        // The cell after the selected one shows the placeholder, as if its thumbnail were not
        // ready yet. It is scaled without smoothing.
        if (i == selected + 1) {
            p.drawImage(box, placeholder.scaled(box.size()));
        } else {
            // A 3:2 picture: a cell of 100 gives 90 by 60, placed 5 from the left and 20 from the
            // top.
            const QSize pictureSize(cell * 9 / 10, cell * 9 / 10 * 2 / 3);
            const QPoint at(box.left() + (cell - pictureSize.width()) / 2, box.top() + (cell - pictureSize.height()) / 2);
            p.drawImage(at, SamplePhoto(pictureSize, 0.07 * i));
        }
        // Captions too small to read would only be specks.
        if (captions && cell >= 60) {
            p.setPen(Qt::black);
            p.setFont(SansFont(std::max(8, captionHeight * 2 / 3), false));
            p.drawText(QRect(box.left(), box.bottom(), cell, captionHeight), Qt::AlignCenter, names.value(i % names.size()));
        }
    }
    p.restore();
}

QImage ButtonImage(const QMap<QString, QImage>& images, const Button& b, const QString& state)
{
    // A state without a picture gives a null image, which ButtonSheet relies on to leave its place
    // blank.
    return images.value(QStringLiteral(":/buttons/") + b.name + state + QStringLiteral(".png"));
}

// As the window places a button: each side scaled and truncated, the aspect not kept.
void PlaceButton(QPainter& p, const QImage& image, const QPoint& at, double scale)
{
    // Truncation, not rounding: a side of 45 at scale 0.5 becomes 22.
    const QSize scaled(static_cast<int>(image.width() * scale), static_cast<int>(image.height() * scale));
    p.drawImage(QRect(at, scaled), image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The panel scales its picture to fit with the aspect kept, left-aligned and centred
// vertically, and places strips and buttons by the same factor.
void PaintCarousels(QPainter& p, const QRect& area, const QMap<QString, QImage>& images)
{
    const QImage source = images.value(QStringLiteral(":/frames/settings.png"));
    const QImage panel = source.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int yOffset = (area.height() - panel.height()) / 2 + 1;
    const double s = static_cast<double>(panel.width()) / source.width();
    for (int i = 0; i < 3; ++i) {
        const QRect strip = PanelStrips[i];
        // Strips are placed in the panel picture's own coordinates, the same PanelStrips that
        // DrawCarouselPanel clears, so they line up with its transparent windows.
        const QRect placed(area.left() + static_cast<int>(strip.left() * s),
                           area.top() + static_cast<int>(strip.top() * s + yOffset), static_cast<int>(strip.width() * s),
                           static_cast<int>(strip.height() * s));
        PaintStrip(p, placed, images, true, 2);
    }
    // The panel goes over the strips, so that its edges frame them, and the buttons go on top of
    // the panel.
    p.drawImage(area.topLeft() + QPoint(0, yOffset), panel);
    for (int i = 0; i < 3; ++i) {
        for (const Button& b : Buttons()) {
            if (!b.onPanel)
                continue;
            // A panel button is painted once for each carousel. Its anchor gives only the x; the y
            // comes from the row, with switches having tops of their own.
            const int designY = b.kind == ButtonKind::Switch ? PanelSwitchTops[i] : PanelRowTops[i];
            const QPoint at(area.left() + static_cast<int>(std::floor(b.anchor.x() * s + 0.5)),
                            area.top() + static_cast<int>(std::floor(designY * s + 0.5)) + yOffset);
            PlaceButton(p, ButtonImage(images, b, b.checkable ? QStringLiteral("-active") : QString()), at, s);
        }
    }
}

} // namespace

// Paints one window at the given size, leaving whatever the camera picture doesn't cover
// transparent. The map has to hold the camera picture, the panel, the strip tile and the buttons
// under their resource paths.
QImage AssembleCameraWindow(const QMap<QString, QImage>& images, const QSize& size)
{
    const FramedCamera f = FrameCamera(images.value(QStringLiteral(":/frames/ui_single_image.png")), size);
    QImage window = NewImage(size.width(), size.height());
    QPainter p(&window);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect preview = f.Map(PreviewWindow);
    p.fillRect(preview, QColor(128, 128, 128));
    // Fitting to 92 % of the window on both sides keeps the photo inside a low, wide preview: for
    // 600 by 200 the sample is 540 by 360 and shrinks to 276 by 184.
    const QImage photo = SamplePhoto(QSize(preview.width() * 9 / 10, preview.width() * 9 / 10 * 2 / 3), 0.0)
                             .scaled(preview.size() * 0.92, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage(preview.center() - QPoint(photo.width() / 2, photo.height() / 2), photo);
    PaintStrip(p, f.Map(StripWindow), images, false, 1);
    // Laid over the photo and the strip, which show only through the camera's transparent windows.
    p.drawImage(0, 0, f.canvas);
    // Has to follow the camera, whose own panel surface would otherwise hide the carousels.
    PaintCarousels(p, f.Map(CarouselArea), images);
    for (const Button& b : Buttons()) {
        if (b.onPanel)
            continue;
        // Two latched keys show how the active pictures sit on the camera.
        const bool shownActive = b.name == QStringLiteral("rss") || b.name == QStringLiteral("double-exposure");
        // The anchor follows the stretched bands while the offset is only scaled, so a button
        // keeps its distance from its anchor however far the window is stretched.
        const QPoint at = f.Map(b.anchor) + QPoint(static_cast<int>(b.offset.x() * f.scale), static_cast<int>(b.offset.y() * f.scale));
        PlaceButton(p, ButtonImage(images, b, shownActive ? QStringLiteral("-active") : QString()), at, f.scale);
    }
    return window;
}

namespace {

// Every button in every state it has, at design size, on the body's colour.
QImage ButtonSheet(const QMap<QString, QImage>& images, int width)
{
    const QStringList states = {QString(), QStringLiteral("-hover"), QStringLiteral("-pressed"), QStringLiteral("-active"),
                                QStringLiteral("-active-hover")};
    // Adds up the same steps by which y advances below; the two must stay alike, or the last rows
    // would be cut off.
    int height = 20;
    for (const Button& b : Buttons())
        height += b.size.height() + 24;
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    p.fillRect(sheet.rect(), Palette::BodyLight);
    p.setFont(SansFont(14, false));
    int y = 20;
    for (const Button& b : Buttons()) {
        p.setPen(Palette::InkLight);
        p.drawText(QPoint(10, y + b.size.height() / 2), b.name);
        int x = 170;
        for (const QString& state : states) {
            const QImage image = ButtonImage(images, b, state);
            if (!image.isNull()) {
                // Each on the surface it sits on in the window.
                const QColor surface = b.onPanel ? Palette::Panel : b.anchor.y() < 462 ? Palette::ShellMid : Palette::BodyLight;
                // The surface shows 4 pixels all round, well within the 24 pixels between rows.
                p.fillRect(QRect(x - 4, y - 4, image.width() + 8, image.height() + 8), surface);
                p.drawImage(x, y, image);
            }
            // Advances for a missing state too, so the states that follow keep their columns
            // within the row.
            x += std::max(b.size.width(), 90) + 30;
        }
        y += b.size.height() + 24;
    }
    return sheet;
}

// The dialogs' pictures and the icons on a dialog's grey, icons also enlarged, the item
// pictures at the sizes the strips show them.
QImage SmallPictureSheet(const QMap<QString, QImage>& images, int width)
{
    QImage sheet(width, 700, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    p.fillRect(sheet.rect(), QColor(239, 239, 239));
    // One row of pictures side by side, left to right.
    auto row = [&](std::initializer_list<const char*> paths, int y, int gap) {
        // A picture that is not in the map has width 0, so it draws nothing and takes up only the
        // gap.
        int x = 20;
        for (const char* path : paths) {
            const QImage image = images.value(QString::fromLatin1(path));
            p.drawImage(x, y, image);
            x += image.width() + gap;
        }
    };
    row({":/Disk-header.png", ":/Flickr-header.png", ":/FB-header.png"}, 20, 20);
    row({":/product_logo.png", ":/company_logo.png", ":/About.png"}, 140, 30);
    int x = 20;
    const int y = 450;
    for (int size : {128, 48, 24, 16}) {
        const QImage icon = images.value(QStringLiteral(":/icons/app_%1.png").arg(size));
        p.drawImage(x, y, icon);
        // The same icon at 96 by 96 beneath its real size, unsmoothed so that single pixels can be
        // judged; the 128 one is shrunk by this.
        p.drawImage(QRect(x, y + 140, 96, 96), icon);
        x += 150;
    }
    for (const char* envelope : {":/icons/envelope_24_normal.png", ":/icons/envelope_24_active.png"}) {
        const QImage icon = images.value(QString::fromLatin1(envelope));
        p.drawImage(x, y, icon);
        p.drawImage(QRect(x, y + 40, 96, 96), icon);
        x += 120;
    }
    const QRect tiled(x, y, 300, 230);
    TileBackground(p, tiled, images.value(QStringLiteral(":/icons/thumbnail-bg-tile.png")));
    int left = x + 10;
    for (int size : {100, 48}) {
        // Both sizes stand on one line: the 48 box starts 52 lower, so its bottom matches that of
        // the 100 box.
        const QRect box(left, y + 10 + (100 - size), size, size);
        p.drawImage(box, images.value(QStringLiteral(":/icons/thumbnail_active.png")).scaled(box.size()));
        // The photo is inset over the highlight, for size 100 by 5 at the sides and 16 above and
        // below, so the amber border and tint stay visible.
        p.drawImage(box.adjusted(size / 20, size / 6, -size / 20, -size / 6), SamplePhoto(box.size() * 0.9, 0.1));
        const QRect second = box.translated(size + 20, 0);
        p.drawImage(second, images.value(QStringLiteral(":/icons/squiggley_camera.png")).scaled(second.size()));
        left += 2 * size + 40;
    }
    return sheet;
}

} // namespace

// Renders every part first, because the sheet's height depends on theirs, then lays them out in
// five rows.
QImage ComposePreviewSheet(const QMap<QString, QImage>& images)
{
    // The design proportions at half size, a tall and a wide window, and the smallest
    // window the program allows.
    const QSize half(1050, 725), wide(1200, 480), tall(640, 700), smallest(800, 630);
    const QImage full = AssembleCameraWindow(images, CameraSize);
    const QImage a = AssembleCameraWindow(images, half);
    const QImage b = AssembleCameraWindow(images, wide);
    const QImage c = AssembleCameraWindow(images, tall);
    const QImage m = AssembleCameraWindow(images, smallest);
    const QImage d = ButtonSheet(images, 1400);
    const QImage e = SmallPictureSheet(images, CameraSize.width());
    const int margin = 30;
    const int width = CameraSize.width() + 2 * margin;
    // A row is as high as its tallest picture: row 3 starts 725 + 30 below row 2, and row 4 starts
    // 630 + 30 below row 3.
    const int row1 = margin, row2 = row1 + full.height() + margin, row3 = row2 + std::max(a.height(), c.height()) + margin,
              row4 = row3 + std::max(b.height(), m.height()) + margin;
    const int row5 = row4 + d.height() + margin;
    QImage sheet(width, row5 + e.height() + margin, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    // A desktop behind the translucent window.
    p.fillRect(sheet.rect(), Vertical(sheet.rect(), {{0.0, QColor(96, 124, 156)}, {1.0, QColor(54, 70, 92)}}));
    p.drawImage(margin, row1, full);
    p.drawImage(margin, row2, a);
    // One margin before the first picture and one between the two, so this one starts at 60 + 1050
    // = 1110.
    p.drawImage(2 * margin + a.width(), row2, c);
    p.drawImage(margin, row3, b);
    p.drawImage(2 * margin + b.width(), row3, m);
    p.drawImage(margin, row4, d);
    p.drawImage(margin, row5, e);
    return sheet;
}

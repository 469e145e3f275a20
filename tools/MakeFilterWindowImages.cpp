// Draws the filter window's compiled-in images in resources/FilterWindow: the tool icons
// (each a normal and an active picture), the split-view icons, the eyedroppers, the
// cursors, the thumbnail frames and the resize corner. The envelope icon and the blank
// thumbnail picture the filter window also uses belong to the product's pictures, which
// are registered with these. They are drawn here, for this
// program, from plain shapes, so we own them outright; the output is committed and the
// program is run again only to change a picture:
//
//     build/tools/ombrel_make_filter_window_images resources/FilterWindow
//
// Nothing is random and no font is used, so a run reproduces the committed files.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// The glyph colour of a tool at rest, and the warm colour of a tool under the pointer or
// chosen: the amber of an old camera's lamp.
const QColor Ink(58, 58, 58);
const QColor Accent(200, 100, 30);
const QColor Paper(250, 248, 242);

using Drawing = std::function<void(QPainter&, const QColor& ink)>;

QImage Draw(int width, int height, const QColor& ink, const Drawing& drawing)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter, ink);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool Save(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QPen Stroke(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- Tool icons, 24 x 24 ----

void Hand(QPainter& p, const QColor& ink)
{
    // An open hand: four fingers and a thumb joined to a rounded palm in one outline,
    // with short creases between the fingers.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6.5, 10.5, 12.0, 11.0), 4.0, 4.0);
    const double fingerTops[] = {5.0, 2.8, 3.3, 5.5};
    for (int i = 0; i < 4; ++i) {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(6.5 + i * 3.0, fingerTops[i], 3.0, 11.0), 1.5, 1.5);
        hand = hand.united(finger);
    }
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.5, -8.0, 3.0, 9.0), 1.5, 1.5);
    hand = hand.united(QTransform().translate(7.5, 17.5).rotate(-45.0).map(thumb));
    p.setPen(Stroke(ink, 1.3));
    p.setBrush(Paper);
    p.drawPath(hand);
    p.setPen(Stroke(ink, 1.0));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(6.5 + i * 3.0, 8.5), QPointF(6.5 + i * 3.0, 12.0));
}

void Lens(QPainter& p, const QColor& ink)
{
    p.setPen(Stroke(ink, 4.0));
    p.drawLine(QPointF(15.0, 15.0), QPointF(21.0, 21.0));
    p.setPen(Stroke(ink, 1.8));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(10.0, 10.0), 6.8, 6.8);
}

void Plus(QPainter& p, const QColor& ink, QPointF centre, double arm, bool vertical)
{
    p.setPen(Stroke(ink, 1.9));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    if (vertical)
        p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

void MagnifyingGlass(QPainter& p, const QColor& ink)
{
    Lens(p, ink);
}

void ZoomIn(QPainter& p, const QColor& ink)
{
    Lens(p, ink);
    Plus(p, ink, QPointF(10.0, 10.0), 3.5, true);
}

void ZoomOut(QPainter& p, const QColor& ink)
{
    Lens(p, ink);
    Plus(p, ink, QPointF(10.0, 10.0), 3.5, false);
}

// The question mark as a stroke: an arc and a stem, then a dot.
void QuestionMark(QPainter& p, const QColor& ink, QPointF centre, double size)
{
    QPainterPath mark;
    const double r = size * 0.28;
    mark.arcMoveTo(QRectF(centre.x() - r, centre.y() - size * 0.42, 2 * r, 2 * r), 160.0);
    mark.arcTo(QRectF(centre.x() - r, centre.y() - size * 0.42, 2 * r, 2 * r), 160.0, -250.0);
    mark.quadTo(QPointF(centre.x(), centre.y() + size * 0.02), QPointF(centre.x(), centre.y() + size * 0.14));
    p.setPen(Stroke(ink, size * 0.13));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(centre.x(), centre.y() + size * 0.33), size * 0.08, size * 0.08);
}

void Help(QPainter& p, const QColor& ink)
{
    p.setPen(Stroke(ink, 1.6));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(12.0, 12.0), 9.5, 9.5);
    QuestionMark(p, ink, QPointF(12.0, 12.0), 13.0);
}

// The pointer shape shared by the adjustment tool and its cursor.
QPainterPath Pointer(QPointF tip, double scale)
{
    QPainterPath arrow;
    const QPointF points[] = {{0, 0}, {0, 11}, {2.6, 8.6}, {4.6, 13.0}, {6.4, 12.2}, {4.4, 7.9}, {7.8, 7.9}};
    arrow.moveTo(tip + points[0] * scale);
    for (int i = 1; i < 7; ++i)
        arrow.lineTo(tip + points[i] * scale);
    arrow.closeSubpath();
    return arrow;
}

void InPreview(QPainter& p, const QColor& ink)
{
    // A pointer over a slider knob: adjusting the effect right in the picture.
    p.setPen(Stroke(ink, 1.6));
    p.drawLine(QPointF(3.0, 19.5), QPointF(21.0, 19.5));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(15.0, 19.5), 2.6, 2.6);
    p.setPen(Stroke(ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(Pointer(QPointF(6.0, 2.5), 1.05));
}

// ---- Split-view icons, 24 x 24 ----

// A small landscape: sky, sun and a hill. The filtered half shows it in warm, faded
// film colours, the unfiltered half in plain ones, so each icon tells which part of the
// preview shows the original.
void Landscape(QPainter& p, const QRectF& frame, bool filtered)
{
    const QColor sky = filtered ? QColor(222, 196, 150) : QColor(120, 180, 235);
    const QColor sun = filtered ? QColor(250, 236, 200) : QColor(255, 220, 60);
    const QColor hill = filtered ? QColor(150, 110, 70) : QColor(70, 160, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(frame);
    p.setBrush(sun);
    p.drawEllipse(QPointF(frame.left() + frame.width() * 0.7, frame.top() + frame.height() * 0.3), 2.4, 2.4);
    QPainterPath ground;
    ground.moveTo(frame.left(), frame.bottom());
    ground.lineTo(frame.left(), frame.top() + frame.height() * 0.7);
    ground.quadTo(QPointF(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.35),
                  QPointF(frame.right(), frame.top() + frame.height() * 0.75));
    ground.lineTo(frame.bottomRight());
    ground.closeSubpath();
    p.setBrush(hill);
    p.drawPath(ground);
}

enum class OriginalSide { None, Top, Left, Bottom, Right };

QImage SplitIcon(OriginalSide side)
{
    return Draw(24, 24, Ink, [side](QPainter& p, const QColor& ink) {
        const QRectF frame(2.5, 4.5, 19.0, 15.0);
        Landscape(p, frame, true);
        if (side != OriginalSide::None) {
            const bool horizontalLine = side == OriginalSide::Top || side == OriginalSide::Bottom;
            QRectF half = frame;
            if (side == OriginalSide::Top)
                half.setBottom(frame.center().y());
            else if (side == OriginalSide::Bottom)
                half.setTop(frame.center().y());
            else if (side == OriginalSide::Left)
                half.setRight(frame.center().x());
            else
                half.setLeft(frame.center().x());
            p.save();
            p.setClipRect(half);
            Landscape(p, frame, false);
            p.restore();
            p.setPen(Stroke(ink, 1.2));
            if (horizontalLine)
                p.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
            else
                p.drawLine(QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()));
        }
        p.setPen(Stroke(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(frame);
    });
}

// ---- Small icons ----

// An eyedropper lying from the top right to its tip at the bottom left corner, where a
// cursor made from it has its hot spot (0, 15). The bulb is filled with the tone it picks.
QImage Eyedropper(const QColor& fill)
{
    return Draw(16, 16, Ink, [fill](QPainter& p, const QColor& ink) {
        p.translate(1.0, 15.0);
        p.rotate(-45.0);
        QPainterPath tube;
        tube.moveTo(0.0, 0.0);
        tube.lineTo(3.0, -1.3);
        tube.lineTo(11.0, -1.3);
        tube.lineTo(11.0, 1.3);
        tube.lineTo(3.0, 1.3);
        tube.closeSubpath();
        p.setPen(Stroke(ink, 1.0));
        p.setBrush(fill.isValid() ? fill : Paper);
        p.drawPath(tube);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(10.5, -2.6, 2.2, 5.2), 0.6, 0.6);
        p.drawRoundedRect(QRectF(12.5, -1.9, 4.6, 3.8), 1.8, 1.8);
    });
}

QImage ColorPickerMenu()
{
    return Draw(16, 16, Ink, [](QPainter& p, const QColor& ink) {
        // A swatch of colours with the drop-down mark beside it.
        const QColor colours[] = {{214, 70, 60}, {240, 190, 60}, {80, 160, 90}, {70, 120, 200}};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours[i]);
            p.drawRect(QRectF(1.5 + (i % 2) * 4.5, 3.5 + (i / 2) * 4.5, 4.5, 4.5));
        }
        p.setPen(Stroke(ink, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 3.5, 9.0, 9.0));
        QPainterPath arrow;
        arrow.moveTo(11.5, 7.0);
        arrow.lineTo(15.5, 7.0);
        arrow.lineTo(13.5, 9.5);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow);
    });
}

QImage GreenCheck()
{
    return Draw(20, 20, Ink, [](QPainter& p, const QColor&) {
        QPainterPath check;
        check.moveTo(3.5, 10.5);
        check.lineTo(8.0, 15.0);
        check.lineTo(16.5, 4.5);
        p.setPen(Stroke(QColor(30, 110, 40), 4.2));
        p.drawPath(check);
        p.setPen(Stroke(QColor(70, 175, 70), 2.4));
        p.drawPath(check);
    });
}

QImage RedCross()
{
    return Draw(20, 20, Ink, [](QPainter& p, const QColor&) {
        for (const auto& pair : {std::make_pair(QColor(130, 25, 20), 4.2), std::make_pair(QColor(215, 60, 50), 2.4)}) {
            p.setPen(Stroke(pair.first, pair.second));
            p.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 15.5));
            p.drawLine(QPointF(15.5, 4.5), QPointF(4.5, 15.5));
        }
    });
}

// ---- Cursors, 16 x 16, drawn dark with a light rim so they show on any picture ----

void WithRim(const std::function<void(const QPen&)>& shape, double width)
{
    shape(Stroke(Qt::white, width + 2.0));
    shape(Stroke(Qt::black, width));
}

// The lens centre sits at the hot spot (6, 5).
QImage ZoomCursor(bool zoomIn)
{
    return Draw(16, 16, Ink, [zoomIn](QPainter& p, const QColor&) {
        WithRim([&](const QPen& pen) {
            p.setPen(pen);
            p.drawLine(QPointF(10.0, 9.0), QPointF(14.0, 13.0));
        }, 2.4);
        WithRim([&](const QPen& pen) {
            p.setPen(pen);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(QPointF(6.0, 5.0), 4.3, 4.3);
        }, 1.3);
        p.setPen(Stroke(Qt::black, 1.2));
        p.drawLine(QPointF(4.0, 5.0), QPointF(8.0, 5.0));
        if (zoomIn)
            p.drawLine(QPointF(6.0, 3.0), QPointF(6.0, 7.0));
    });
}

// The adjustment cursor: four arrow heads closing in on the hot spot in the centre.
QImage AdjustmentCursor()
{
    return Draw(16, 16, Ink, [](QPainter& p, const QColor&) {
        const QPointF centre(8.0, 8.0);
        for (int quarter = 0; quarter < 4; ++quarter) {
            p.save();
            p.translate(centre);
            p.rotate(90.0 * quarter);
            QPainterPath head;
            head.moveTo(0.0, -2.0);
            head.lineTo(-3.4, -7.2);
            head.lineTo(3.4, -7.2);
            head.closeSubpath();
            p.setPen(Stroke(Qt::white, 0.8));
            p.setBrush(Qt::black);
            p.drawPath(head);
            p.restore();
        }
        p.setPen(QPen(Qt::white, 0.8));
        p.setBrush(Qt::black);
        p.drawEllipse(centre, 1.2, 1.2);
    });
}

// ---- Frames ----

// The resize grip in a frameless window's bottom right corner: three diagonal ridges.
QImage Corner()
{
    return Draw(16, 16, Ink, [](QPainter& p, const QColor&) {
        for (int i = 0; i < 3; ++i) {
            const double offset = 4.0 + 4.0 * i;
            p.setPen(Stroke(QColor(255, 255, 255, 180), 1.2));
            p.drawLine(QPointF(15.0, offset + 1.0), QPointF(offset + 1.0, 15.0));
            p.setPen(Stroke(QColor(90, 90, 90), 1.2));
            p.drawLine(QPointF(15.0, offset), QPointF(offset, 15.0));
        }
    });
}

// Behind each photo of the strip: a slide mount, dark when at rest and with an amber rim
// when selected. Drawn large (the strip scales it to its cells) with a clear margin.
QImage ThumbnailBase(bool selected)
{
    return Draw(500, 500, Ink, [selected](QPainter& p, const QColor&) {
        const QRectF mount(20.0, 20.0, 460.0, 460.0);
        QLinearGradient shade(mount.topLeft(), mount.bottomRight());
        shade.setColorAt(0.0, selected ? QColor(78, 70, 62) : QColor(60, 60, 60));
        shade.setColorAt(1.0, selected ? QColor(52, 46, 40) : QColor(38, 38, 38));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(mount, 28.0, 28.0);
        if (selected) {
            p.setPen(QPen(Accent, 16.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(mount.adjusted(8.0, 8.0, -8.0, -8.0), 22.0, 22.0);
        } else {
            p.setPen(QPen(QColor(92, 92, 92), 4.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(mount.adjusted(2.0, 2.0, -2.0, -2.0), 27.0, 27.0);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    const auto save = [&](const QImage& image, const QString& name) { ok = Save(image, root + '/' + name) && ok; };

    const struct
    {
        const char* name;
        void (*drawing)(QPainter&, const QColor&);
    } tools[] = {{"hand", Hand},
                 {"help", Help},
                 {"inpreview", InPreview},
                 {"magnifying_glass", MagnifyingGlass},
                 {"magnifying_glass_zoom_in", ZoomIn},
                 {"magnifying_glass_zoom_out", ZoomOut}};
    for (const auto& tool : tools) {
        save(Draw(24, 24, Ink, tool.drawing), QStringLiteral("icons/%1_24_normal.png").arg(tool.name));
        save(Draw(24, 24, Accent, tool.drawing), QStringLiteral("icons/%1_24_active.png").arg(tool.name));
    }

    save(SplitIcon(OriginalSide::None), "icons/split_none_24_normal.png");
    save(SplitIcon(OriginalSide::Top), "icons/split_horizontal_AB_24_normal.png");
    save(SplitIcon(OriginalSide::Left), "icons/split_vertical_BA_24_normal.png");
    save(SplitIcon(OriginalSide::Bottom), "icons/split_horizontal_BA_24_normal.png");
    save(SplitIcon(OriginalSide::Right), "icons/split_vertical_AB_24_normal.png");

    save(Eyedropper(QColor()), "icons/eyedropper_16_normal.png");
    save(Eyedropper(QColor(20, 20, 20)), "icons/eyedropper_black_16_normal.png");
    save(Eyedropper(QColor(128, 128, 128)), "icons/eyedropper_gray_16_normal.png");
    save(Eyedropper(QColor(255, 255, 255)), "icons/eyedropper_white_16_normal.png");
    save(ColorPickerMenu(), "icons/color_picker_menu_16_normal.png");
    save(GreenCheck(), "icons/green_check_20_normal.png");
    save(RedCross(), "icons/red_x_20_normal.png");

    save(ThumbnailBase(false), "icons/BatchThumbnailBase_Normal.png");
    save(ThumbnailBase(true), "icons/BatchThumbnailBase_Selected.png");
    save(Corner(), "corner.png");

    save(ZoomCursor(true), "cursors/magnifying_glass_zoom_in_16_cursor.png");
    save(ZoomCursor(false), "cursors/magnifying_glass_zoom_out_16_cursor.png");
    save(AdjustmentCursor(), "cursors/arrow_16_cursor.png");
    return ok ? 0 : 1;
}

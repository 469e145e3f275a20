// Draws the about box's pictures: the product logo, the company logo and the film-strip
// header of the credits. They are made here, for this program, from shapes, gradients and
// the DejaVu fonts that the build machine installs, so we own them outright; the output is
// committed and the program is run again only to change a picture:
//
//     QT_QPA_PLATFORM=offscreen build/tools/ombrel_make_about_images resources/AboutBox

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cstdio>

namespace {

const QColor Ink(0x2b, 0x26, 0x24);
const QColor Ember(0xe8, 0x7a, 0x2e);
const QColor Rose(0xc8, 0x3e, 0x5a);
const QColor Dusk(0x4a, 0x3f, 0x8c);

QImage TransparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A lens seen from the front: a dark barrel, glass lit by a warm light leak from the
// upper left, and a small highlight, the product's mark of an old cheap camera.
void DrawLens(QPainter& painter, const QPointF& centre, qreal radius)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    painter.drawEllipse(centre, radius, radius);

    QRadialGradient glass(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.1);
    glass.setColorAt(0.0, QColor(0xfb, 0xd3, 0x8a));
    glass.setColorAt(0.35, Ember);
    glass.setColorAt(0.7, Rose);
    glass.setColorAt(1.0, Dusk);
    painter.setBrush(glass);
    painter.drawEllipse(centre, radius * 0.78, radius * 0.78);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 90), radius * 0.05));
    painter.drawEllipse(centre, radius * 0.55, radius * 0.55);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(centre + QPointF(-radius * 0.3, -radius * 0.32), radius * 0.12, radius * 0.09);
}

QImage ProductLogo()
{
    QImage image = TransparentImage(300, 84);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawLens(painter, QPointF(42, 42), 36);

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setPixelSize(50);
    painter.setFont(font);
    painter.setPen(Ink);
    painter.drawText(QRectF(92, 0, 208, 76), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ombrel"));

    // A thin warm rule under the name, fading out to the right like a light leak.
    QLinearGradient rule(92, 0, 296, 0);
    rule.setColorAt(0.0, Ember);
    rule.setColorAt(0.6, Rose);
    rule.setColorAt(1.0, QColor(Rose.red(), Rose.green(), Rose.blue(), 0));
    painter.fillRect(QRectF(94, 68, 202, 4), rule);
    return image;
}

QImage CompanyLogo()
{
    QImage image = TransparentImage(56, 56);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5c, 0x63));
    painter.drawRoundedRect(QRectF(2, 2, 52, 52), 10, 10);

    // An open ring for the publisher's initial, with a dot in its mouth.
    QPainterPath ring;
    ring.arcMoveTo(QRectF(12, 12, 32, 32), 40);
    ring.arcTo(QRectF(12, 12, 32, 32), 40, 280);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xf4, 0xee, 0xe2), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(ring);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ember);
    painter.drawEllipse(QPointF(40, 28), 4, 4);
    return image;
}

// A strip of film with four exposed frames, each a different warm sky.
QImage CreditsHeader()
{
    constexpr int Width = 280, Height = 44, Frames = 4;
    QImage image = TransparentImage(Width, Height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    painter.drawRoundedRect(QRectF(0, 0, Width, Height), 3, 3);

    painter.setBrush(QColor(0xf4, 0xee, 0xe2));
    for (int x = 6; x + 6 < Width; x += 12) {
        painter.drawRoundedRect(QRectF(x, 3, 6, 4), 1, 1);
        painter.drawRoundedRect(QRectF(x, Height - 7, 6, 4), 1, 1);
    }

    const QColor skies[Frames][2] = {
        {QColor(0xfb, 0xd3, 0x8a), Ember}, {Ember, Rose}, {Rose, Dusk}, {QColor(0x9f, 0xc5, 0xc0), QColor(0x1f, 0x5c, 0x63)}};
    const qreal frameWidth = (Width - 10.0 * (Frames + 1)) / Frames;
    for (int i = 0; i < Frames; ++i) {
        const QRectF frame(10 + i * (frameWidth + 10), 11, frameWidth, Height - 22);
        QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
        sky.setColorAt(0.0, skies[i][0]);
        sky.setColorAt(1.0, skies[i][1]);
        painter.setBrush(sky);
        painter.drawRect(frame);
    }
    return image;
}

bool Save(const QImage& image, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    const bool saved = Save(ProductLogo(), folder, "product_logo.png") && Save(CompanyLogo(), folder, "company_logo.png")
                       && Save(CreditsHeader(), folder, "About.png");
    return saved ? 0 : 1;
}

// Draws the frames, paper textures and light leaks of data/Textures. They are made here,
// for this program, from nothing but arithmetic, so we own them outright; the output is
// committed and the program is run again only to change a texture:
//
//     build/tools/ombrel_make_textures data/Textures
//
// Every random choice comes from a fixed seed, so a run reproduces the committed files.
// Textures are stretched over the whole photo, so they need not be large: soft edges
// suit the look anyway, and the files stay small.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "textures/FrameTextures.h"
#include "textures/ValueNoise.h"

namespace {

constexpr int Width = 1500;
constexpr int Height = 1000;

bool Save(const QImage& image, const QString& folder, const QString& name, int quality = -1)
{
    const QString path = folder + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The opening of a frame: a rectangle inset from the edges whose border wavers a little,
// as the filed-out gate of an old enlarger does. Outside it the frame colour is opaque,
// inside it fully transparent, with an antialiased edge.
QImage Frame(const QColor& colour, double insetFraction, double waver, double cornerRadius, std::uint32_t seed)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(colour);
    const ValueNoise noise(seed);
    const double inset = insetFraction * Height;
    QPainterPath opening;
    // Walk the opening's outline clockwise, pushing each point in or out by the noise.
    const int steps = 600;
    const QRectF box(inset, inset, Width - 2 * inset, Height - 2 * inset);
    const double perimeter = 2 * (box.width() + box.height());
    for (int i = 0; i <= steps; ++i) {
        double d = perimeter * i / steps;
        QPointF p, normal;
        if (d < box.width()) {
            p = {box.left() + d, box.top()};
            normal = {0, -1};
        } else if ((d -= box.width()) < box.height()) {
            p = {box.right(), box.top() + d};
            normal = {1, 0};
        } else if ((d -= box.height()) < box.width()) {
            p = {box.right() - d, box.bottom()};
            normal = {0, 1};
        } else {
            d -= box.width();
            p = {box.left(), box.bottom() - d};
            normal = {-1, 0};
        }
        const double push = (noise.Fractal(perimeter * i / steps, 0.0, 60.0, 3) - 0.5) * 2.0 * waver;
        p += normal * push;
        if (i == 0)
            opening.moveTo(p);
        else
            opening.lineTo(p);
    }
    opening.closeSubpath();
    if (cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, cornerRadius, cornerRadius);
        opening = opening.intersected(rounded);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(opening, Qt::transparent);
    return image;
}

// Black bands along the long edges with rounded sprocket holes, like a contact strip.
QImage FilmStrip()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double band = Height * 0.11;
    const QColor film(18, 14, 10);
    painter.fillRect(QRectF(0, 0, Width, band), film);
    painter.fillRect(QRectF(0, Height - band, Width, band), film);
    const double holeWidth = 34, holeHeight = 48, pitch = 76;
    painter.setBrush(QColor(235, 228, 210));
    painter.setPen(Qt::NoPen);
    for (double x = 20; x + holeWidth < Width; x += pitch) {
        painter.drawRoundedRect(QRectF(x, band * 0.3, holeWidth, holeHeight * 0.7), 6, 6);
        painter.drawRoundedRect(QRectF(x, Height - band * 0.3 - holeHeight * 0.7, holeWidth, holeHeight * 0.7), 6, 6);
    }
    return image;
}

// Grey paper around mid-grey, so that the Overlay blend leave the average tone alone:
// slow cloudy variation with fine fibres on top.
QImage Paper(std::uint32_t seed, double cloud, double fibre)
{
    constexpr int W = 1000, H = 667;
    QImage image(W, H, QImage::Format_Grayscale8);
    const ValueNoise clouds(seed), fibres(seed * 7 + 1);
    for (int y = 0; y < H; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < W; ++x) {
            const double slow = clouds.Fractal(x, y, 260.0, 4) - 0.5;
            // Fibres are stretched noise: long along x, thin across.
            const double fine = fibres.At(x * 0.25, y * 2.0, 3.0) - 0.5;
            row[x] = static_cast<uchar>(Byte(0.5 + cloud * slow + fibre * fine));
        }
    }
    return image;
}

// Mid-grey film with thin vertical scratches and dust, light and dark.
QImage ScratchedFilm(std::uint32_t seed)
{
    QImage image = Paper(seed, 0.05, 0.03);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const ValueNoise place(seed + 3);
    for (int i = 0; i < 14; ++i) {
        const double x = place.Lattice(i, 1) * image.width();
        const double top = place.Lattice(i, 2) * image.height() * 0.6;
        const double length = (0.3 + 0.7 * place.Lattice(i, 3)) * image.height();
        const bool light = place.Lattice(i, 4) > 0.4;
        QPainterPath scratch(QPointF(x, top));
        scratch.cubicTo(x + 6, top + length / 3, x - 5, top + 2 * length / 3, x + 3 * (place.Lattice(i, 5) - 0.5), top + length);
        painter.setPen(QPen(QColor(light ? 215 : 40, light ? 215 : 40, light ? 215 : 40), 0.8 + place.Lattice(i, 6)));
        painter.drawPath(scratch);
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        const double r = 0.6 + 2.4 * place.Lattice(i, 11) * place.Lattice(i, 12);
        const int v = place.Lattice(i, 13) > 0.5 ? 230 : 30;
        painter.setBrush(QColor(v, v, v));
        painter.drawEllipse(QPointF(place.Lattice(i, 9) * image.width(), place.Lattice(i, 10) * image.height()), r, r);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

struct Glow
{
    double x, y;      // centre, as fractions of the image
    double radius;    // as a fraction of the image's height
    QColor colour;
};

// Light leaking onto the film: soft coloured glows on black, meant for the Screen blend,
// where black changes nothing.
QImage LightLeak(std::initializer_list<Glow> glows, std::uint32_t seed)
{
    constexpr int W = 1200, H = 800;
    QImage image(W, H, QImage::Format_RGB32);
    const ValueNoise flicker(seed);
    for (int y = 0; y < H; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            double r = 0, g = 0, b = 0;
            const double wobble = 0.75 + 0.5 * flicker.Fractal(x, y, 180.0, 3);
            for (const Glow& glow : glows) {
                const double dx = x - glow.x * W, dy = y - glow.y * H;
                const double d = std::sqrt(dx * dx + dy * dy) / (glow.radius * H);
                const double strength = std::exp(-d * d * 2.0) * wobble;
                r += strength * glow.colour.redF();
                g += strength * glow.colour.greenF();
                b += strength * glow.colour.blueF();
            }
            row[x] = qRgb(Byte(r), Byte(g), Byte(b));
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXTURES-FOLDER\n", argv[0]);
        return 2;
    }
    // The edge printing needs fonts, which need an application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    constexpr int JpegQuality = 80;
    const bool ok =
        Save(Frame(QColor(8, 8, 8), 0.035, 5.0, 0.0, 11), folder, QStringLiteral("Frames/Black Border.png"))
        && Save(Frame(QColor(246, 242, 232), 0.06, 0.0, 28.0, 12), folder, QStringLiteral("Frames/White Print.png"))
        && Save(FilmStrip(), folder, QStringLiteral("Frames/Film Strip.png"))
        && Save(Paper(21, 0.16, 0.045), folder, QStringLiteral("Papers/Fine Paper.jpg"), JpegQuality)
        && Save(ScratchedFilm(22), folder, QStringLiteral("Papers/Scratched Film.jpg"), JpegQuality)
        && Save(LightLeak({{0.0, 0.2, 0.55, QColor(255, 60, 20)}, {0.08, 0.75, 0.35, QColor(255, 150, 40)}}, 31),
                folder, QStringLiteral("Light Leaks/Red Edge.jpg"), JpegQuality)
        && Save(LightLeak({{0.0, 0.0, 0.7, QColor(255, 170, 60)}}, 32), folder,
                QStringLiteral("Light Leaks/Amber Corner.jpg"), JpegQuality)
        && Save(LightLeak({{0.85, 0.1, 0.3, QColor(255, 80, 140)}, {1.0, 0.5, 0.4, QColor(255, 120, 30)},
                           {0.9, 0.95, 0.3, QColor(120, 90, 255)}},
                          33),
                folder, QStringLiteral("Light Leaks/Pink Streak.jpg"), JpegQuality)
        && Save(FrameTextures::CoffeeStains(), folder, QStringLiteral("Stains/Coffee Rings.jpg"), JpegQuality)
        && Save(FrameTextures::PeeledPrint(), folder, QStringLiteral("Frames/Peeled Print.png"))
        && Save(FrameTextures::Viewfinder(), folder, QStringLiteral("Frames/Viewfinder.png"))
        && Save(FrameTextures::FilmCodeEdges(), folder, QStringLiteral("Frames/Film Code.png"))
        && Save(FrameTextures::GrungeEdges(), folder, QStringLiteral("Frames/Grunge.png"))
        && Save(FrameTextures::Telescope(), folder, QStringLiteral("Frames/Telescope.png"))
        && Save(FrameTextures::PortraitOval(), folder, QStringLiteral("Frames/Portrait Oval.png"))
        && Save(FrameTextures::CrumpledPaper(), folder, QStringLiteral("Papers/Crumpled Paper.jpg"), JpegQuality)
        && Save(FrameTextures::ScallopedPrint(), folder, QStringLiteral("Frames/Scalloped Print.png"))
        && Save(FrameTextures::BurntEdges(), folder, QStringLiteral("Frames/Burnt Edges.png"));
    return ok ? 0 : 1;
}

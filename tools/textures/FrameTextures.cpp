/*
 * Draws the overlay pictures in one of two ways: a formula evaluated pixel by pixel and written
 * straight into the image rows, or paths and text laid down with QPainter. The ragged borders
 * share one routine that measures how deep a pixel lies in the border and leaves the colour to a
 * callback. The functions keep no state between calls; their irregularities come from noise
 * objects with fixed seeds, so changing a seed or a noise coordinate changes the picture.
 */
#include "textures/FrameTextures.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "textures/ValueNoise.h"

namespace FrameTextures {

namespace {

// Size of the frames. The coffee and crumpled-paper textures set their own smaller sizes.
constexpr int Width = 1500;
constexpr int Height = 1000;
constexpr double Pi = 3.14159265358979323846;

// Eases from 0 at edge0 to 1 at edge1 and stays flat beyond both. The edges must differ, since
// their distance is the divisor. SmoothStep(0.74, 0.80, 0.77) has t = 0.5 and gives 0.5.
double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Distance from (x, y) to the nearest image edge, in pixels.
double EdgeDistance(int x, int y)
{
    return std::min({double(x), double(y), double(Width - 1 - x), double(Height - 1 - y)});
}

// A border whose inner edge wanders with the noise: `colourAt` gets how deep inside the
// border the pixel lies (0 at the picture's edge of the border, 1 and more towards the
// image edge) and the noise there, and answers the colour with its alpha.
QImage NoisyBorder(double width, double wander, double scale, std::uint32_t seed,
                   const std::function<QColor(double depth, double noise)>& colourAt)
{
    // The pixels start uninitialised, which is fine here because the loops write each of them.
    QImage image(Width, Height, QImage::Format_ARGB32);
    const ValueNoise noise(seed);
    for (int y = 0; y < Height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const double n = noise.Fractal(x, y, scale, 4);
            // Noise of 0..1 becomes a shift of -wander..+wander, so a width of 70 with a wander of
            // 22 gives a border 48 to 92 pixels deep.
            const double edge = width + (n - 0.5) * 2.0 * wander;
            // Depth is a share of the local border width: with an edge of 70, a pixel 35 from the
            // image edge gets 0.5, one on the image edge 1, and pixels in the picture go below 0.
            // The lower limit of 1 keeps the divisor positive if wander ever exceeds width.
            const double depth = (edge - EdgeDistance(x, y)) / std::max(edge, 1.0);
            row[x] = colourAt(depth, n).rgba();
        }
    }
    return image;
}

// Mixes two scales: r, g and b are 0..255 and must already be in range, while alpha is 0..1 and is
// clamped by Byte.
QColor WithAlpha(int r, int g, int b, double alpha)
{
    return QColor(r, g, b, Byte(alpha));
}

// Clears the path out of the image, antialiased.
void Cut(QImage& image, const QPainterPath& path)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clear mode zeroes the covered pixels whatever the brush; with the default mode, painting a
    // transparent colour would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(path, Qt::transparent);
}

} // namespace

// Adds up a stain strength per pixel and turns it into a brown, leaving unstained pixels white so
// that Multiply does not alter the photo there.
QImage CoffeeStains()
{
    constexpr int W = 1200, H = 800;
    QImage image(W, H, QImage::Format_RGB32);
    const ValueNoise noise(41);
    struct Ring
    {
        double x, y, radius, strength;
    };
    const Ring rings[] = {{0.78, 0.30, 0.23, 1.0}, {0.70, 0.36, 0.21, 0.55}, {0.16, 0.82, 0.16, 0.7}};
    for (int y = 0; y < H; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            double stain = 0.0;
            for (const Ring& ring : rings) {
                const double dx = x - ring.x * W, dy = y - ring.y * H;
                // The angle around the ring serves as the noise coordinate, so the radius varies
                // by up to 3% either way along the rim. The second coordinate differs per ring,
                // which gives them different outlines.
                const double wobble = 1.0 + 0.06 * (noise.At(std::atan2(dy, dx) * 40.0 + 500.0, ring.x * 90, 3.0) - 0.5);
                // Scaled so that 1 is the rim: the first ring has a radius of 0.23 * 800 = 184
                // pixels before the wobble.
                const double r = std::sqrt(dx * dx + dy * dy) / (ring.radius * H * wobble);
                // A dark rim where the drying coffee gathered, a faint wash inside it.
                const double rim = std::exp(-std::pow((r - 1.0) / 0.025, 2.0));
                const double wash = r < 1.0 ? 0.18 * (0.6 + 0.4 * noise.Fractal(x, y, 70.0, 3)) : 0.0;
                stain += ring.strength * (0.75 * rim + wash);
            }
            // A few drips and splashes.
            const double splash = SmoothStep(0.74, 0.80, noise.Fractal(x + 900, y, 45.0, 3)) * 0.35;
            // Overlapping rings and splashes can sum past 1. The limit stops the colour at full
            // stain, about (140, 97, 38), instead of letting it run on towards black.
            stain = std::min(1.0, stain + splash);
            row[x] = qRgb(Byte(1.0 - 0.45 * stain), Byte(1.0 - 0.62 * stain), Byte(1.0 - 0.85 * stain));
        }
    }
    return image;
}

QImage PeeledPrint()
{
    const ValueNoise fibres(52);
    // Alpha rises over the first 0.08 of the depth, about 6 pixels for a border 70 wide, which
    // softens the torn edge.
    QImage image = NoisyBorder(70.0, 22.0, 35.0, 51, [&](double depth, double) {
        return depth < 0.0 ? WithAlpha(0, 0, 0, 0) : WithAlpha(242, 238, 226, SmoothStep(0.0, 0.08, depth));
    });
    // The top-right corner peeled off: the grey backing shows, with torn white fibres.
    QPainterPath peel;
    peel.moveTo(Width - 330, 0);
    peel.cubicTo(Width - 240, 60, Width - 120, 150, Width, 260);
    peel.lineTo(Width, 0);
    peel.closeSubpath();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(peel, QColor(168, 160, 150));
    painter.setPen(QPen(QColor(250, 248, 240), 5));
    painter.setBrush(Qt::NoBrush);
    QPainterPath tear;
    tear.moveTo(Width - 330, 0);
    for (int i = 1; i <= 40; ++i) {
        const double t = i / 40.0;
        // A parabola from the top edge to the right edge, jittered by up to 10 pixels in y.
        // Successive points lie 3.5 noise cells apart, so their shifts are unrelated and the line
        // looks jagged.
        const QPointF p(Width - 330 + 330 * t, 260 * t * t + 20 * (fibres.At(i * 7.0, 0, 2.0) - 0.5));
        tear.lineTo(p);
    }
    painter.drawPath(tear);
    return image;
}

QImage Viewfinder()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(QColor(12, 12, 14));
    QPainterPath window;
    window.addRoundedRect(QRectF(90, 70, Width - 180, Height - 140), 60, 60);
    // Cutting comes before the marks, as it would erase them. Its painter has ended by the time
    // the next one opens on the same image.
    Cut(image, window);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 5, Qt::SolidLine, Qt::SquareCap));
    const QRectF marks(230, 190, Width - 460, Height - 380);
    const double arm = 70;
    for (const QPointF& corner : {marks.topLeft(), marks.topRight(), marks.bottomLeft(), marks.bottomRight()}) {
        // The signs turn both arms towards the centre: the left corners at x = 230 get +1, the
        // right ones at x = 1270 get -1.
        const double sx = corner.x() < Width / 2 ? 1 : -1, sy = corner.y() < Height / 2 ? 1 : -1;
        painter.drawLine(corner, corner + QPointF(sx * arm, 0));
        painter.drawLine(corner, corner + QPointF(0, sy * arm));
    }
    painter.setPen(QPen(QColor(255, 255, 255, 170), 3));
    painter.drawEllipse(QPointF(Width / 2.0, Height / 2.0), 70, 70);
    painter.drawLine(QPointF(Width / 2.0 - 20, Height / 2.0), QPointF(Width / 2.0 + 20, Height / 2.0));
    painter.drawLine(QPointF(Width / 2.0, Height / 2.0 - 20), QPointF(Width / 2.0, Height / 2.0 + 20));
    // A red recording dot, as the finder shows while the shutter is armed.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 40, 30, 220));
    painter.drawEllipse(QPointF(marks.left() + 20, marks.top() - 60), 14, 14);
    return image;
}

QImage FilmCodeEdges()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    // QPainter blends onto what is there, so the uninitialised pixels must be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double band = 120;
    const QColor base(46, 26, 14);
    painter.fillRect(QRectF(0, 0, Width, band), base);
    painter.fillRect(QRectF(0, Height - band, Width, band), base);
    const QColor print(255, 150, 40);
    // Qt substitutes another font if this one is not installed, and the lettering then differs
    // between machines.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(38);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(print);
    for (int frame = 0; frame < 3; ++frame) {
        const double x = 80 + frame * 500;
        painter.drawText(QPointF(x, 62), QStringLiteral("%1").arg(17 + frame));
        painter.drawText(QPointF(x + 200, 62), QStringLiteral("%1A").arg(17 + frame));
        // The arrow that points to the next frame.
        QPainterPath arrow;
        arrow.moveTo(x + 310, 34);
        arrow.lineTo(x + 340, 48);
        arrow.lineTo(x + 310, 62);
        arrow.closeSubpath();
        painter.fillPath(arrow, print);
        painter.drawText(QPointF(x + 60, Height - 48), QStringLiteral("OMBREL 400"));
        painter.drawText(QPointF(x + 330, Height - 48), QStringLiteral("%1").arg(frame + 4));
    }
    // Rows of tiny perforation code marks.
    painter.setPen(Qt::NoPen);
    painter.setBrush(print);
    // The remainder test repeats every five steps as gap, mark, mark, gap, mark, which looks
    // irregular yet needs no noise.
    for (int i = 0; i < 60; ++i)
        if ((i * 7 + 3) % 5 < 3)
            painter.drawRect(QRectF(40 + i * 24, 92, 14, 10));
    return image;
}

QImage GrungeEdges()
{
    return NoisyBorder(95.0, 55.0, 60.0, 61, [&](double depth, double) {
        // The cut-off equals the start of the alpha ramp below, so no step shows. At depth 0 the
        // border is already about 60% opaque.
        if (depth < -0.2)
            return WithAlpha(0, 0, 0, 0);
        // Blotches reach into the picture, and the border itself is mottled.
        const double alpha = SmoothStep(-0.2, 0.15, depth);
        // Runs from 20 at the image edge to 68 at depth -0.2, so subtracting 8 below cannot go
        // negative.
        const int shade = 20 + static_cast<int>(40 * std::max(0.0, 1.0 - depth));
        return WithAlpha(shade, shade - 4, shade - 8, alpha);
    });
}

QImage Telescope()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    const double radius = Height * 0.47;
    for (int y = 0; y < Height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const double r = std::hypot(x - Width / 2.0, y - Height / 2.0);
            // Fully clear up to 445 pixels from the centre and fully black from 476.
            row[x] = WithAlpha(0, 0, 0, SmoothStep(radius - 25, radius + 6, r)).rgba();
        }
    }
    return image;
}

QImage PortraitOval()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    const ValueNoise paper(71);
    // Dividing by these half-axes makes r equal 1 on the oval. The gold line at 1.07 lies 471
    // pixels above and below the centre, within the 500 available.
    const double rx = Width * 0.36, ry = Height * 0.44;
    for (int y = 0; y < Height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const double dx = (x - Width / 2.0) / rx, dy = (y - Height / 2.0) / ry;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double tone = 0.94 + 0.06 * paper.Fractal(x, y, 120.0, 3);
            QColor colour = WithAlpha(Byte(tone * 0.93), Byte(tone * 0.87), Byte(tone * 0.74), SmoothStep(0.9, 1.02, r));
            // A thin gold line just outside the opening.
            if (std::abs(r - 1.07) < 0.006)
                colour = QColor(176, 138, 62);
            row[x] = colour.rgba();
        }
    }
    return image;
}

// Starts from mid-grey, which Overlay leaves practically unchanged, and adds light and shade
// around 16 random straight folds.
QImage CrumpledPaper()
{
    constexpr int W = 1000, H = 667;
    QImage image(W, H, QImage::Format_Grayscale8);
    const ValueNoise place(81), fine(82);
    struct Crease
    {
        double nx, ny, offset, strength;
    };
    std::vector<Crease> creases;
    for (int i = 0; i < 16; ++i) {
        // Half a turn covers all line directions. Lattice is read directly as a repeatable random
        // number, with y telling angle, offset and strength apart.
        const double angle = place.Lattice(i, 1) * Pi;
        creases.push_back({std::cos(angle), std::sin(angle),
                           (place.Lattice(i, 2) - 0.5) * W * 0.9, 0.08 + 0.14 * place.Lattice(i, 3)});
    }
    for (int y = 0; y < H; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < W; ++x) {
            double value = 0.5 + 0.05 * (fine.Fractal(x, y, 40.0, 3) - 0.5);
            for (const Crease& crease : creases) {
                // Signed distance to the crease line through the centre: one side lit, the
                // other in shade, fading away from the fold.
                const double d = (x - W / 2.0) * crease.nx + (y - H / 2.0) * crease.ny - crease.offset;
                // Tanh flips the sign within a few pixels of the fold and the exponential fades it
                // out. A strength of 0.2 adds about 0.17 at d = 10 and takes away as much at d =
                // -10.
                value += crease.strength * std::tanh(d / 4.0) * std::exp(-std::abs(d) / 60.0);
            }
            row[x] = static_cast<uchar>(Byte(value));
        }
    }
    return image;
}

QImage ScallopedPrint()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(QColor(250, 248, 242));
    // The opening's outline: along each side a run of half-circle bumps pointing outwards.
    const QRectF box(75, 75, Width - 150, Height - 150);
    const double bump = 18;
    QPainterPath opening;
    opening.addRect(box);
    QPainterPath bumps;
    const auto along = [&](QPointF from, QPointF to) {
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        // Rounding down keeps the bumps from overlapping: 1350 / 36 gives 37 along the top, spaced
        // about 36.5 pixels apart.
        const int count = static_cast<int>(length / (2 * bump));
        for (int i = 0; i < count; ++i) {
            const double t = (i + 0.5) / count;
            bumps.addEllipse(from + (to - from) * t, bump, bump);
        }
    };
    along(box.topLeft(), box.topRight());
    along(box.topRight(), box.bottomRight());
    along(box.bottomRight(), box.bottomLeft());
    along(box.bottomLeft(), box.topLeft());
    // The shapes are united because a single path with Qt's default odd-even fill would leave the
    // inner halves of the bumps uncut.
    Cut(image, opening.united(bumps));
    return image;
}

QImage BurntEdges()
{
    return NoisyBorder(120.0, 60.0, 55.0, 91, [](double depth, double noise) {
        if (depth < -0.05)
            return WithAlpha(0, 0, 0, 0);
        // Just inside the burn the paper glows orange and browns; further out it is char.
        const double glow = std::exp(-std::pow((depth - 0.05) / 0.08, 2.0));
        const double charred = SmoothStep(0.05, 0.5, depth);
        // At depth 0.05 the glow peaks and nothing is charred, giving about (255, 128, 20). From
        // depth 0.5 on the char terms alone remain, with red at 15 and green at 10.
        const int r = Byte((1.0 - charred) * (0.55 + 0.45 * glow) + charred * 0.06);
        const int g = Byte((1.0 - charred) * (0.25 + 0.25 * glow) + charred * 0.04);
        const int b = Byte((1.0 - charred) * 0.08 + charred * 0.03 * noise);
        return WithAlpha(r, g, b, SmoothStep(-0.05, 0.1, depth));
    });
}

} // namespace FrameTextures

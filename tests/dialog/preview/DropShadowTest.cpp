#include "dialog/preview/DropShadow.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The shadow drawn around a w x h photo at (40, 40) on the surround grey.
QImage Shadowed(int w, int h)
{
    QImage image(w + 80, h + 80, QImage::Format_RGB32);
    image.fill(QColor(191, 191, 191));
    QPainter painter(&image);
    DropShadow().Draw(painter, 40, 40, w, h);
    return image;
}

TEST(DropShadow, FadesOutForSmallPhotos)
{
    const struct
    {
        int side;
        int nextToThePhoto; // the grey just above the top edge's middle
    } cases[] = {
        {300, 144},
        {200, 144},
        {100, 171}, // opacity (100 - 28) / 172 over 191: 191 - 47 * 0.419
        {28, 191},
    };
    for (const auto& c : cases) {
        const QImage image = Shadowed(c.side, c.side);
        EXPECT_NEAR(qRed(image.pixel(40 + c.side / 2, 39)), c.nextToThePhoto, 1) << c.side;
    }
}

TEST(DropShadow, NeverDrawsOverThePhotoAndRoundsItsCorners)
{
    const int w = 300, h = 250;
    QImage image(w + 80, h + 80, QImage::Format_RGB32);
    image.fill(QColor(191, 191, 191));
    QPainter painter(&image);
    painter.fillRect(40, 40, w, h, Qt::red);
    DropShadow().Draw(painter, 40, 40, w, h);
    painter.end();
    for (int y = 40; y < 40 + h; y += 7)
        for (int x = 40; x < 40 + w; x += 7)
            ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::red)) << x << "," << y;
    // Each side: the line next to the photo, then lighter outward, the surround at 14.
    for (int i = 0; i < DropShadow::Reach; ++i) {
        EXPECT_EQ(qRed(image.pixel(40 + w / 2, 40 - 1 - i)), DropShadow::LineGrey(i));
        EXPECT_EQ(qRed(image.pixel(40 + w + i, 40 + h / 2)), DropShadow::LineGrey(i));
        EXPECT_EQ(qRed(image.pixel(40 + w / 2, 40 + h + i)), DropShadow::LineGrey(i));
        EXPECT_EQ(qRed(image.pixel(40 - 1 - i, 40 + h / 2)), DropShadow::LineGrey(i));
    }
    // Diagonally out of each corner the shadow is rounded: darker than the surround close
    // by, the surround beyond the reach.
    const struct
    {
        int x, y, dx, dy;
    } corners[] = {{40 + w, 40 + h, 1, 1}, {39, 40 + h, -1, 1}, {39, 39, -1, -1}, {40 + w, 39, 1, -1}};
    for (const auto& c : corners) {
        EXPECT_LT(qRed(image.pixel(c.x + 2 * c.dx, c.y + 2 * c.dy)), 170) << c.x << "," << c.y;
        EXPECT_EQ(qRed(image.pixel(c.x + 12 * c.dx, c.y + 12 * c.dy)), 191) << c.x << "," << c.y;
    }
}

} // namespace

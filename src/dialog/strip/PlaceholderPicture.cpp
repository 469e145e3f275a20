/*
 * Turns a QImage into an edge x edge picture of four bytes per pixel, scaled without keeping its
 * proportions and copied row by row; a null image yields zeroed pixels instead.
 */
#include "dialog/strip/PlaceholderPicture.h"

#include <boost/make_shared.hpp>
#include <cstring>

#include "imaging/color/ColorModel.h"

boost::shared_ptr<Image<unsigned char>> PlaceholderPicture(const QImage& placeholder, int edge)
{
    constexpr PixelLayout WithAlpha{RgbModel, 3, true, 1, 1, 4};
    auto picture = boost::make_shared<Image<unsigned char>>(WithAlpha, IntRect(0, 0, edge, edge));
    const std::size_t rowBytes = std::size_t(edge) * 4;
    if (placeholder.isNull()) {
        for (int y = 0; y < edge; ++y)
            std::memset(picture->PixelAddress(0, y), 0, rowBytes);
        return picture;
    }
    // Qt's 32-bit pixels as they lie in memory: the strip wraps such pictures the same way.
    const QImage scaled = placeholder.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    // Each row is addressed on its own, so the two buffers may pad their rows differently.
    for (int y = 0; y < edge; ++y)
        std::memcpy(picture->PixelAddress(0, y), scaled.constScanLine(y), rowBytes);
    return picture;
}

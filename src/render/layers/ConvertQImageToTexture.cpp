#include "render/layers/ConvertQImageToTexture.h"

#include <boost/make_shared.hpp>

#include "render/layers/LoadTextureImage.h"

namespace {

// Qt 5 decodes into formats that older readers never produced: grey PNGs and JPEGs as
// Grayscale8, 16-bit PNGs as 64-bit RGB or Grayscale16, some plug-ins byte-ordered RGB.
// They hold nothing the 8-bit palette and 32-bit paths cannot carry, so they are brought
// there; a grey texture must not end up as the transparent substitute. Formats that
// were rejected before stay rejected. Palettes that are not plain grey ramps are
// expanded to their colours, since the grey path would drop their colour and alpha.
QImage InHandledFormat(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Indexed8:
        if (image.hasAlphaChannel())
            return image.convertToFormat(QImage::Format_ARGB32);
        return image.isGrayscale() ? image : image.convertToFormat(QImage::Format_RGB32);
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA64:
        return image.convertToFormat(QImage::Format_ARGB32);
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBX64:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB30:
    case QImage::Format_BGR30:
        return image.convertToFormat(QImage::Format_RGB32);
    default:
        return image;
    }
}

// Integer weights of the palette's grey value; a grey ramp gives back its index.
unsigned char PaletteGray(QRgb colour)
{
    return static_cast<unsigned char>((11 * qRed(colour) + 16 * qGreen(colour) + 5 * qBlue(colour)) >> 5);
}

void FillFromGrayBytes(const QImage& image, Image<unsigned char>& texture, bool palette)
{
    const QVector<QRgb> colours = image.colorTable();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* from = image.constScanLine(y);
        unsigned char* to = texture.PixelAddress(0, y);
        for (int x = 0; x < image.width(); ++x, to += texture.pixelStride) {
            const int index = from[x];
            *to = palette ? (index < colours.size() ? PaletteGray(colours[index]) : 0) : from[x];
        }
    }
}

void FillFromRgb32(const QImage& image, Image<unsigned char>& texture)
{
    const bool gray = texture.layout.colourChannels == 1;
    const bool alpha = texture.layout.hasAlpha;
    const int alphaIndex = texture.layout.AlphaIndex();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* to = texture.PixelAddress(0, y);
        for (int x = 0; x < image.width(); ++x, to += texture.pixelStride) {
            const QRgb pixel = from[x];
            to[0] = static_cast<unsigned char>(qRed(pixel));
            if (!gray) {
                to[1] = static_cast<unsigned char>(qGreen(pixel));
                to[2] = static_cast<unsigned char>(qBlue(pixel));
            }
            if (alpha)
                to[alphaIndex] = static_cast<unsigned char>(qAlpha(pixel));
        }
    }
}

} // namespace

BVResult ConvertQImageToTexture(const QImage& decoded, boost::shared_ptr<Image<unsigned char>>& texture)
{
    const QImage image = InHandledFormat(decoded);
    if (image.isNull())
        return BVResult::Failed;
    const bool gray = image.isGrayscale();
    const bool alpha = image.hasAlphaChannel();
    texture = boost::make_shared<Image<unsigned char>>(TexturePixelLayout(gray, alpha),
                                                       IntRect(0, 0, image.width(), image.height()));
    switch (image.format()) {
    case QImage::Format_Indexed8:
        FillFromGrayBytes(image, *texture, true);
        return BVResult::Success;
    case QImage::Format_Grayscale8:
        FillFromGrayBytes(image, *texture, false);
        return BVResult::Success;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        FillFromRgb32(image, *texture);
        return BVResult::Success;
    default:
        return BVResult::Failed;
    }
}

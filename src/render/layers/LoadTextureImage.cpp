#include "render/layers/LoadTextureImage.h"
#include "render/layers/LoadTextureImageInternal.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QObject>
#include <QSize>
#include <memory>

#include "imaging/ColorModel.h"
#include "platform/ImageCodecError.h"
#include "platform/JpegDecoder.h"
#include "platform/PhotoXmp.h"
#include "render/layers/ConvertQImageToTexture.h"
#include "render/layers/DecodeJpegTexture.h"
#include "render/layers/TextureBounds.h"
#include "render/layers/TextureFile.h"
#include "render/layers/TextureHeader.h"
#include "render/layers/TextureMemory.h"
#include "render/layers/TurnTextureUpright.h"

namespace {

std::atomic<int> decodesOfADeclaredSize{0};

// What decoding a texture through Qt's reader holds at most: the reader's 32-bit picture
// and the texture converted from it, of up to four bytes a pixel, side by side.
constexpr qint64 QtDecodeBytesPerPixel = 4 + 4;

// What reading a texture of a declared size through Qt's reader holds, in bytes, from the
// format the reader says it will deliver. A picture of 16-bit samples (64 bits a pixel) is
// decoded whole at its declared size, whatever size is asked for, and scaled from a
// premultiplied copy of it, before it is converted to 32 bits beside the texture: a
// 64-megapixel one held 1.25 GB where its 24-megapixel result counted 192 MB.
qint64 QtReadBytes(const QSize& declared, const QSize& kept, QImage::Format delivered)
{
    const qint64 keptPixels = qint64(kept.width()) * kept.height();
    const qint64 bytesPerPixel = QImage::toPixelFormat(delivered).bitsPerPixel() / 8;
    if (bytesPerPixel <= 4)
        return keptPixels * QtDecodeBytesPerPixel;
    const qint64 decoded = qint64(declared.width()) * declared.height() * bytesPerPixel;
    const qint64 scaling = kept == declared ? 0 : decoded + keptPixels * bytesPerPixel;
    return decoded + scaling + keptPixels * QtDecodeBytesPerPixel;
}

// Scaling a picture with alpha may premultiply it, Qt's reader's own scaling of a large
// interlaced or 16-bit PNG included: brought back to the straight alpha of the file, which a
// texture keeps, in place of being refused as a picture that comes premultiplied is.
QImage WithStraightAlpha(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA64_Premultiplied:
        return image.convertToFormat(QImage::Format_ARGB32);
    default:
        return image;
    }
}

// The picture read, scaled to at most TextureBounds::MostKeptPixels where the reader did
// not, with straight alpha where either scaled it.
QImage AtKeptSize(const QImage& read, bool scaledByTheReader)
{
    const QSize kept = TextureBounds::KeptSize(read.size());
    if (kept != read.size())
        return WithStraightAlpha(read.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return scaledByTheReader ? WithStraightAlpha(read) : read;
}

BVResult ReadJpegTexture(TextureFile& file, boost::shared_ptr<Image<unsigned char>>& texture,
                         const std::atomic<bool>* cancel)
{
    const std::unique_ptr<JpegDecoder> decoder = file.OpenJpeg(cancel);
    if (!TextureBounds::Allows(QSize(decoder->Width(), decoder->Height())))
        return BVResult::Failed;
    ++decodesOfADeclaredSize;
    return DecodeJpegTexture(*decoder, texture);
}

BVResult ReadQtTexture(TextureFile& file, boost::shared_ptr<Image<unsigned char>>& texture)
{
    const std::unique_ptr<QImageReader> reader = file.OpenQtReader();
    if (!reader)
        return BVResult::Failed;
    // Reading the size reads only the header. A reader that cannot tell it beforehand is
    // checked on the decoded image instead, before the conversion doubles it.
    const QSize declared = reader->size();
    if (!TextureBounds::Allows(declared))
        return BVResult::Failed;
    const QSize kept = TextureBounds::KeptSize(declared);
    if (declared.isValid() && kept != declared)
        reader->setScaledSize(kept);
    // A reader that cannot tell the size beforehand may deliver the largest texture there is.
    const qint64 readBytes = declared.isValid() ? QtReadBytes(declared, kept, reader->imageFormat())
                                                : TextureBounds::MostPixels * QtDecodeBytesPerPixel;
    TextureMemory memory;
    if (!memory.Reserve(static_cast<std::uint64_t>(readBytes)))
        return BVResult::Failed;
    QImage image;
    if (declared.isValid())
        ++decodesOfADeclaredSize;
    if (!reader->read(&image) || image.sizeInBytes() == 0 || !TextureBounds::Allows(image.size()))
        return BVResult::Failed;
    const BVResult converted =
        ConvertQImageToTexture(AtKeptSize(image, declared.isValid() && kept != declared), texture);
    if (converted != BVResult::Success)
        return converted;
    PhotoXmp metadata = file.ReadXmp();
    TurnTextureUpright(texture, metadata);
    texture = memory.Held(texture);
    return BVResult::Success;
}

} // namespace

PixelLayout TexturePixelLayout(bool grey, bool alpha)
{
    PixelLayout layout;
    layout.colourModel = grey ? GrayModel : RgbModel;
    layout.colourChannels = grey ? 1 : 3;
    layout.hasAlpha = alpha;
    return layout.Consistent();
}

int TextureDecodesOfADeclaredSize()
{
    return decodesOfADeclaredSize.load();
}

BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path,
                          const std::atomic<bool>* cancel)
{
    try {
        TextureFile file(path);
        return file.IsJpeg() ? ReadJpegTexture(file, texture, cancel) : ReadQtTexture(file, texture);
    } catch (const ImageCodecError&) {
        return BVResult::Failed;
    }
}

QString TextureRefusal(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const TextureHeader header = TextureHeader::Of(path);
    const QString name = QFileInfo(path).fileName();
    if (!header.refused.isEmpty())
        return QObject::tr("the texture '%1' cannot be read: %2").arg(name, header.refused);
    if (TextureBounds::Allows(header.declared))
        return QString();
    return QObject::tr("the texture '%1' is %2 x %3 pixels, more than the %4 megapixels a texture may have")
        .arg(name)
        .arg(header.declared.width())
        .arg(header.declared.height())
        .arg(TextureBounds::MostPixels / (1024 * 1024));
}

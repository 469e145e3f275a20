#include "render/layers/TextureFile.h"

#include <QObject>
#include <algorithm>
#include <unistd.h>

#include "memory/PhotoMemoryBudget.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/photo/PictureFileKind.h"
#include "formats/png/PngDecoder.h"
#include "render/layers/TextureBounds.h"

TextureFile::TextureFile(const QString& path) : descriptor_(OpenRegularFile(path))
{
    unsigned char head[PictureFileKind::FirstBytesLength] = {};
    const std::size_t length = std::size_t(std::max<ssize_t>(::pread(descriptor_, head, sizeof head, 0), 0));
    switch (PictureFileKind::OfFirstBytes(head, length)) {
    case PictureFileKind::Kind::Jpeg:
        kind_ = Kind::Jpeg;
        break;
    case PictureFileKind::Kind::Png:
        kind_ = Kind::Png;
        break;
    case PictureFileKind::Kind::Tiff:
    case PictureFileKind::Kind::Unknown:
        otherFormat_ = PictureFileKind::PictureOfFirstBytes(head, length);
        break;
    }
    version_ = FileVersion::OfDescriptor(descriptor_);
}

TextureFile::~TextureFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

QString TextureFile::KindRefusal() const
{
    if (kind_ != Kind::Other)
        return QString();
    if (otherFormat_.isEmpty())
        return QObject::tr("it is neither a PNG nor a JPEG picture, the files textures are read from");
    return QObject::tr("it is %1, and textures are read from PNG and JPEG files").arg(otherFormat_);
}

QString TextureFile::PixelRefusal(const PngDecoder& decoder)
{
    const qint64 most = decoder.Interlaced() ? TextureBounds::MostInterlacedBytes : TextureBounds::MostStoredBytes;
    // An interlaced picture's passes are held in decoded samples, which a palette's few
    // bits widen to colour and alpha: a file may store a sixteenth of what it holds.
    const std::uint64_t decoded = static_cast<std::uint64_t>(decoder.Width()) * static_cast<std::uint64_t>(decoder.Height())
                                  * static_cast<std::uint64_t>(decoder.Channels());
    const std::uint64_t holds =
        decoder.Interlaced() ? std::max(decoder.StoredPixelBytes(), decoded) : decoder.StoredPixelBytes();
    const QString pixels = QObject::tr("its %1 x %2 pixels %3")
                               .arg(decoder.Width())
                               .arg(decoder.Height())
                               .arg(decoder.Interlaced()
                                        ? QObject::tr("of %1-bit samples, interlaced,").arg(decoder.StoredBitDepth())
                                        : QObject::tr("of %1-bit samples").arg(decoder.StoredBitDepth()));
    if (holds > static_cast<std::uint64_t>(most))
        return QObject::tr("%1 hold %2, more than the %3 a texture may hold")
            .arg(pixels, PhotoMemoryBudget::MemoryText(holds),
                 PhotoMemoryBudget::MemoryText(static_cast<std::uint64_t>(most)));
    if (decoded > static_cast<std::uint64_t>(TextureBounds::MostDecodedBytes))
        return QObject::tr("%1 widen to %2 as they are read, more than the %3 a texture may take")
            .arg(pixels, PhotoMemoryBudget::MemoryText(decoded),
                 PhotoMemoryBudget::MemoryText(static_cast<std::uint64_t>(TextureBounds::MostDecodedBytes)));
    return QString();
}

QString TextureFile::PixelRefusal(const JpegDecoder& decoder)
{
    const std::uint64_t holds = decoder.WholePictureBytes();
    if (holds > static_cast<std::uint64_t>(TextureBounds::MostWholePictureBytes))
        return QObject::tr("its %1 x %2 pixels are stored in several scans over the whole picture (as in a "
                           "progressive JPEG), and reading them holds all of them at once: %3, more than the %4 a "
                           "texture may hold")
            .arg(decoder.Width())
            .arg(decoder.Height())
            .arg(PhotoMemoryBudget::MemoryText(holds),
                 PhotoMemoryBudget::MemoryText(static_cast<std::uint64_t>(TextureBounds::MostWholePictureBytes)));
    if (decoder.ReadingWork() > TextureBounds::MostReadingWork)
        return QObject::tr("its %1 x %2 pixels would take far longer to read than a texture may: their %3 of %4 are "
                           "read in scans that pass over %5 blocks of pixels in all")
            .arg(decoder.Width())
            .arg(decoder.Height())
            // Fill bytes among the data are read through as the data is.
            .arg(PhotoMemoryBudget::MemoryText(
                static_cast<std::uint64_t>(decoder.CodedBytes() + decoder.BytesAmongCodedData())))
            .arg(decoder.ArithmeticCoded() ? QObject::tr("arithmetic-coded data") : QObject::tr("data"))
            .arg(decoder.ScannedBlocks());
    return QString();
}

std::unique_ptr<JpegDecoder> TextureFile::OpenJpeg(const std::atomic<bool>* cancel)
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    auto decoder = std::make_unique<JpegDecoder>(descriptor, cancel);
    decoder->LimitReadingWork(TextureBounds::MostReadingWork, "a texture may");
    return decoder;
}

std::unique_ptr<PngDecoder> TextureFile::OpenPng(const std::atomic<bool>* cancel)
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return std::make_unique<PngDecoder>(descriptor, cancel);
}

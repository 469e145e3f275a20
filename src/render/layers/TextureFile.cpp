#include "render/layers/TextureFile.h"

#include <QObject>
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "imaging/memory/PhotoMemoryBudget.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/png/PngDecoder.h"
#include "render/layers/TextureBounds.h"

namespace {

// The first bytes of the picture formats a texture file may be mistaken for, so that the
// user learns what the file is.
struct Signature
{
    const char* bytes;
    std::size_t length;
    const char* picture;
};

const Signature OtherFormats[] = {
    {"GIF87a", 6, "a GIF picture"},     {"GIF89a", 6, "a GIF picture"},    {"BM", 2, "a BMP picture"},
    {"\0\0\1\0", 4, "an icon (ICO)"},   {"\0\0\2\0", 4, "a cursor (CUR)"}, {"II*\0", 4, "a TIFF picture"},
    {"MM\0*", 4, "a TIFF picture"},      {"/* XPM */", 9, "an XPM picture"}, {"#define", 7, "an XBM picture"},
    {"P1", 2, "a PBM picture"},         {"P4", 2, "a PBM picture"},        {"P2", 2, "a PGM picture"},
    {"P5", 2, "a PGM picture"},         {"P3", 2, "a PPM picture"},        {"P6", 2, "a PPM picture"},
};

constexpr unsigned char PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

TextureFile::TextureFile(const QString& path) : descriptor_(OpenRegularFile(path))
{
    unsigned char head[12] = {};
    const ssize_t length = ::pread(descriptor_, head, sizeof head, 0);
    const auto starts = [&](const void* bytes, std::size_t count) {
        return length >= static_cast<ssize_t>(count) && std::memcmp(head, bytes, count) == 0;
    };
    if (starts("\xFF\xD8", 2))
        kind_ = Kind::Jpeg;
    else if (starts(PngSignature, sizeof PngSignature))
        kind_ = Kind::Png;
    else if (starts("RIFF", 4) && length >= 12 && std::memcmp(head + 8, "WEBP", 4) == 0)
        otherFormat_ = QStringLiteral("a WebP picture");
    else
        for (const Signature& signature : OtherFormats)
            if (otherFormat_.isEmpty() && starts(signature.bytes, signature.length))
                otherFormat_ = QString::fromLatin1(signature.picture);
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

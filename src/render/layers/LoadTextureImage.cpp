/*
 * Turns one texture file into an 8-bit image, or into a reason for having none. LoadTextureImage
 * opens the file, ReadTexture picks the decoder by the file's kind, and DecodeWithinBounds checks
 * size and pixel refusal before it starts the decode. Refusals are collected in a TextureFailure,
 * and exceptions from opening or decoding are turned into the same form in LoadTextureImage.
 * TextureReadingBytes opens files the same way but stops at the estimate, so its bounds must stay
 * in step with those of the real read.
 */
#include "render/layers/LoadTextureImage.h"
#include "render/layers/LoadTextureImageInternal.h"

#include <QFileInfo>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "imaging/color/ColorModel.h"
#include "formats/codec/ImageCodecError.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/png/PngDecoder.h"
#include "render/layers/DecodeJpegTexture.h"
#include "render/layers/DecodePngTexture.h"
#include "render/layers/TextureBounds.h"
#include "render/layers/TextureFile.h"

namespace {

// Atomic, so reads on several threads can count without a lock.
std::atomic<int> decodesOfADeclaredSize{0};

QString FileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString CannotRead(const QString& path, const QString& why)
{
    // The two-argument arg fills both markers in one pass, so a "%2" inside the file name is left
    // as it is.
    return QObject::tr("the texture '%1' cannot be read: %2").arg(FileName(path), why);
}

// A megapixel here is 1024 x 1024 = 1048576 pixels, and the whole-number division drops any
// remainder.
QString TooLarge(const QString& path, const QSize& declared)
{
    return QObject::tr("the texture '%1' is %2 x %3 pixels, more than the %4 megapixels a texture may have")
        .arg(FileName(path))
        .arg(declared.width())
        .arg(declared.height())
        .arg(TextureBounds::MostPixels / (1024 * 1024));
}

// What a PNG read without some of its own parts lacks, naming the file; empty for none.
QString ReadInPart(const QString& path, const std::vector<std::string>& passedOver)
{
    QStringList parts;
    for (const std::string& part : passedOver)
        parts << QString::fromStdString(part);
    return parts.isEmpty() ? QString()
                           : QObject::tr("the texture '%1' was read without %2")
                                 .arg(FileName(path), parts.join(QStringLiteral("; ")));
}

// Sets only the reason and whether it lasts; the version already noted in failure stays. Returning
// Failed lets a caller refuse in one statement.
BVResult Fail(TextureFailure& failure, const QString& why, bool lasting)
{
    failure.why = why;
    failure.lasting = lasting;
    return BVResult::Failed;
}

// Whether the fixed bounds on texture files let the decoder's file be decoded, as
// DecodeWithinBounds checks them: a file they refuse is never decoded, so takes no memory.
template <typename Decoder>
bool WithinBounds(const Decoder& decoder)
{
    return TextureBounds::Allows(QSize(decoder.Width(), decoder.Height()))
           && TextureFile::PixelRefusal(decoder).isEmpty();
}

// The declared size checked, then decoded by DecodeTexture (DecodeJpegTexture or
// DecodePngTexture), whose only refusal is for memory, which may be there at the next try.
template <typename Decoder, typename DecodeTexture>
BVResult DecodeWithinBounds(Decoder& decoder, DecodeTexture decode, const QString& refusal, const QString& path,
                            boost::shared_ptr<Image<unsigned char>>& texture, TextureFailure& failure,
                            WorkShare* share)
{
    const QSize declared(decoder.Width(), decoder.Height());
    // The size is judged first, so a file refused on both counts is reported as too large. Both
    // refusals rest on what the file holds and therefore last.
    if (!TextureBounds::Allows(declared))
        return Fail(failure, TooLarge(path, declared), true);
    if (!refusal.isEmpty())
        return Fail(failure, CannotRead(path, refusal), true);
    // Counted after both checks and before the decode, so a refused file leaves the count
    // unchanged while a decode that fails is still counted.
    ++decodesOfADeclaredSize;
    QString why;
    const BVResult decoded = decode(decoder, texture, why, share);
    // Whatever code the decode gave, the caller gets Failed, marked as worth another try.
    if (decoded != BVResult::Success)
        return Fail(failure, CannotRead(path, why), false);
    return decoded;
}

BVResult ReadTexture(TextureFile& file, const QString& path, boost::shared_ptr<Image<unsigned char>>& texture,
                     const std::atomic<bool>* cancel, TextureFailure& failure, WorkShare* share)
{
    switch (file.FileKind()) {
    case TextureFile::Kind::Jpeg: {
        const std::unique_ptr<JpegDecoder> decoder = file.OpenJpeg(cancel);
        return DecodeWithinBounds(*decoder, DecodeJpegTexture, TextureFile::PixelRefusal(*decoder), path, texture,
                                  failure, share);
    }
    case TextureFile::Kind::Png: {
        const std::unique_ptr<PngDecoder> decoder = file.OpenPng(cancel);
        const BVResult read = DecodeWithinBounds(*decoder, DecodePngTexture, TextureFile::PixelRefusal(*decoder), path,
                                                 texture, failure, share);
        // Asked after the decode and only on success, while the decoder that holds the list is
        // still alive.
        if (read == BVResult::Success)
            failure.readInPart = ReadInPart(path, decoder->PassedOver());
        return read;
    }
    case TextureFile::Kind::Other:
        break;
    }
    return Fail(failure, CannotRead(path, file.KindRefusal()), true);
}

} // namespace

PixelLayout TexturePixelLayout(bool grey, bool alpha)
{
    // Alpha is not counted among the colour channels: grey with alpha has colourChannels 1 and
    // hasAlpha true.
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
                          const std::atomic<bool>* cancel, TextureFailure* failure, WorkShare* share)
{
    // Filled locally because failure may be null, and copied out whole at the end, so nothing from
    // an earlier read survives in the caller's struct.
    TextureFailure told;
    BVResult result = BVResult::Failed;
    try {
        TextureFile file(path);
        // Noted before decoding, so a later failure carries the version it belongs to; if opening
        // throws, the version stays at its default.
        told.version = file.Version();
        result = ReadTexture(file, path, texture, cancel, told, share);
    } catch (const ImageCodecError& error) {
        switch (error.kind()) {
        case ImageCodecError::Kind::Cancelled:
            // No failure of the file's: the render it was read for was cancelled.
            break;
        case ImageCodecError::Kind::CannotOpen:
            // The error's code is a system error number here, and strerror's text is in the local
            // encoding, unlike the codec's own messages below, which are taken as UTF-8.
            Fail(told, CannotRead(path, QString::fromLocal8Bit(std::strerror(error.code()))), false);
            break;
        default:
            Fail(told, CannotRead(path, QString::fromUtf8(error.what())), true);
            break;
        }
        result = BVResult::Failed;
    } catch (const std::bad_alloc&) {
        Fail(told, CannotRead(path, QObject::tr("the memory ran out while it was read")), false);
        // Fail's own return value is dropped here, so that running out of memory stays distinct
        // from an ordinary failure.
        result = BVResult::OutOfMemory;
    }
    // Copied on success too, since readInPart and the version matter then.
    if (failure)
        *failure = told;
    return result;
}

std::uint64_t TextureReadingBytes(const QString& path)
{
    try {
        TextureFile file(path);
        switch (file.FileKind()) {
        case TextureFile::Kind::Jpeg: {
            const std::unique_ptr<JpegDecoder> decoder = file.OpenJpeg(nullptr);
            // The estimate is asked for only once the bounds allow the file; a refused one counts
            // as 0.
            return WithinBounds(*decoder) ? JpegTextureReadingBytes(*decoder) : 0u;
        }
        case TextureFile::Kind::Png: {
            const std::unique_ptr<PngDecoder> decoder = file.OpenPng(nullptr);
            return WithinBounds(*decoder) ? PngTextureReadingBytes(*decoder) : 0u;
        }
        case TextureFile::Kind::Other:
            break;
        }
    } catch (const ImageCodecError&) {
        // Not read: the render leaves the layer out and says so.
    }
    return 0;
}

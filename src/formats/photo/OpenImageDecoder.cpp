/*
 * Chooses a decoder by a file's first bytes, whatever its name says. The file is opened once, and
 * the descriptor used for that look is the one the chosen decoder goes on with. An empty,
 * unreadable or unrecognised file ends in an ImageCodecError, its descriptor closed first, so a
 * caller that gets a result has a decoder.
 */
#include "formats/photo/OpenImageDecoder.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/photo/PictureFileKind.h"
#include "formats/tiff/TiffDecoder.h"

namespace {

// The refusal of a file no decoder here reads, which says what it is where its first bytes
// show a picture of another kind (a PNG named as a JPEG).
[[noreturn]] void RefuseUnread(const unsigned char* head, std::size_t length)
{
    const QString picture = PictureFileKind::PictureOfFirstBytes(head, length);
    throw ImageCodecError(ImageCodecError::Kind::Unrecognised, EINVAL,
                          picture.isEmpty() ? std::string("the file is neither a JPEG nor a TIFF")
                                            : "the file is " + picture.toStdString() + ", not a JPEG or a TIFF");
}

} // namespace

std::unique_ptr<ImageDecoder> OpenImageDecoder(const QString& path, const std::atomic<bool>* cancel)
{
    const int descriptor = OpenRegularFile(path);
    unsigned char head[PictureFileKind::FirstBytesLength] = {};
    // Reading at a given position leaves the descriptor's own offset alone, so the decoder does
    // not start past these bytes.
    const ssize_t length = ::pread(descriptor, head, sizeof head, 0);
    if (length <= 0) {
        // Kept before close, which may overwrite errno.
        const int error = length < 0 ? errno : 0;
        ::close(descriptor);
        if (error != 0)
            throw ImageCodecError(ImageCodecError::Kind::CannotOpen, error,
                                  std::string("the file cannot be read: ") + std::strerror(error));
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, "the file is empty");
    }
    std::unique_ptr<ImageDecoder> decoder;
    // A file shorter than the buffer is judged by the bytes really read, not by the zeros after
    // them.
    switch (PictureFileKind::OfFirstBytes(head, std::size_t(length))) {
    case PictureFileKind::Kind::Jpeg:
        decoder = std::make_unique<JpegDecoder>(descriptor, cancel);
        break;
    case PictureFileKind::Kind::Tiff:
        decoder = std::make_unique<TiffDecoder>(descriptor, cancel);
        break;
    case PictureFileKind::Kind::Png:
    case PictureFileKind::Kind::Unknown:
        ::close(descriptor);
        // This throws, so the decoder is never null below.
        RefuseUnread(head, std::size_t(length));
    }
    decoder->descriptor_ = descriptor;
    decoder->cancel_ = cancel;
    return decoder;
}

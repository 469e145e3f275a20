#include "formats/photo/OpenImageDecoder.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/tiff/TiffDecoder.h"

namespace {

enum class Signature { Unknown, Jpeg, Tiff };

Signature SignatureOf(const unsigned char* head, ssize_t length)
{
    if (length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return Signature::Jpeg;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (length >= 4
        && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0)
            || (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
        return Signature::Tiff;
    return Signature::Unknown;
}

} // namespace

std::unique_ptr<ImageDecoder> OpenImageDecoder(const QString& path, const std::atomic<bool>* cancel)
{
    const int descriptor = OpenRegularFile(path);
    unsigned char head[4] = {};
    const ssize_t length = ::pread(descriptor, head, sizeof head, 0);
    if (length <= 0) {
        const int error = length < 0 ? errno : 0;
        ::close(descriptor);
        if (error != 0)
            throw ImageCodecError(ImageCodecError::Kind::CannotOpen, error,
                                  std::string("the file cannot be read: ") + std::strerror(error));
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, "the file is empty");
    }
    std::unique_ptr<ImageDecoder> decoder;
    switch (SignatureOf(head, length)) {
    case Signature::Jpeg:
        decoder = std::make_unique<JpegDecoder>(descriptor, cancel);
        break;
    case Signature::Tiff:
        decoder = std::make_unique<TiffDecoder>(descriptor, cancel);
        break;
    case Signature::Unknown:
        ::close(descriptor);
        throw ImageCodecError(ImageCodecError::Kind::Unrecognised, EINVAL, "the file is neither a JPEG nor a TIFF");
    }
    decoder->descriptor_ = descriptor;
    decoder->cancel_ = cancel;
    return decoder;
}

/*
 * Turns a failure code into a message and keeps the message both as a QString and as UTF-8 bytes.
 * The constructor that takes a code delegates to the one that takes a text, so both forms are set
 * in one place.
 */
#include "imaging/ImageIOException.h"

namespace {

QString MessageForCode(int code, const QString& detail)
{
    switch (code) {
    case 0:
        return QStringLiteral("Unsupported image format.");
    case 1:
        return QStringLiteral("Error reading image. Another process may be working on the image.");
    case 2:
        return QStringLiteral("Image IO Error.");
    case 3:
        return QStringLiteral("The image may be corrupt.");
    case 4:
        return QStringLiteral("Only 3 channel RGB images are supported.");
    case 5:
        return QStringLiteral("Unsupported bit depth.");
    case 6:
        return QStringLiteral(
            "Image Compression not supported on this version of Windows. Please update WIC library");
    case 7:
        return QStringLiteral("Unable to write image. Please make sure it is not open in another application. %1")
            .arg(detail);
    // Codes outside 0 to 7, negative ones included, end here, so a message is never empty for an
    // unknown code.
    default:
        return QStringLiteral("General ImageIO error.");
    }
}

} // namespace

ImageIOException::ImageIOException(int code, const QString& detail)
    : ImageIOException(MessageForCode(code, detail))
{
}

// what() hands out a pointer into utf8_, so the bytes must live as long as the exception.
ImageIOException::ImageIOException(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

ImageIOException::~ImageIOException() = default;

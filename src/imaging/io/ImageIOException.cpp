#include "imaging/io/ImageIOException.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "formats/codec/ImageCodecError.h"
#include "platform/AtomicFileReplacement.h"

namespace {

// The codes the table below words; a caller of ImageIOException(code, detail) picks one.
constexpr int UnsupportedFormatCode = 0;
constexpr int BusyCode = 1;
constexpr int InputOutputCode = 2;
constexpr int CorruptCode = 3;
constexpr int WriteCode = 7;

QString MessageForCode(int code, const QString& detail)
{
    switch (code) {
    case UnsupportedFormatCode:
        return QStringLiteral("Unsupported image format.");
    case BusyCode:
        return QStringLiteral("Error reading image. Another process may be working on the image.");
    case InputOutputCode:
        // The detail (the system's reason, the step that failed) says it all; alone, the
        // message says no more than what went wrong, in words the user reads.
        return detail.isEmpty() ? QStringLiteral("The file could not be read or written.") : QString();
    case CorruptCode:
        return QStringLiteral("The image may be corrupt.");
    case 4:
        return QStringLiteral("Only 3 channel RGB images are supported.");
    case 5:
        return QStringLiteral("Unsupported bit depth.");
    case 6:
        return QStringLiteral(
            "Image Compression not supported on this version of Windows. Please update WIC library");
    case WriteCode:
        return QStringLiteral("Unable to write image. Please make sure it is not open in another application. %1")
            .arg(detail);
    default:
        return QStringLiteral("The file could not be read or written.");
    }
}

QString MessageWithDetail(int code, const QString& detail)
{
    const QString message = MessageForCode(code, detail);
    if (code == WriteCode || detail.isEmpty())
        return message;
    if (message.isEmpty())
        return detail;
    return message + QLatin1Char(' ') + detail;
}

// A lower-case phrase of a codec or the system as a sentence of the message.
QString Sentence(const std::string& phrase)
{
    QString text = QString::fromLocal8Bit(phrase.c_str()).trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString SystemReason(int errorCode)
{
    // The system's own words for it speak of network file systems.
    if (errorCode == AtomicFileReplacement::ReplacedMeanwhile)
        return QStringLiteral("Another program put a file of its own in the place of the file being written.");
    return Sentence(std::generic_category().message(errorCode));
}

// Causes the user fixes in the file system, not by closing another program.
bool LiesWithTheFileSystem(int errorCode)
{
    switch (errorCode) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case AtomicFileReplacement::ReplacedMeanwhile:
        return true;
    default:
        return false;
    }
}

} // namespace

ImageIOException::ImageIOException(int code, const QString& detail)
    : ImageIOException(MessageWithDetail(code, detail))
{
}

ImageIOException::ImageIOException(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

ImageIOException::ImageIOException(int code, const QString& detail, Cause cause) : ImageIOException(code, detail)
{
    cause_ = cause;
    reason_ = detail;
}

ImageIOException::~ImageIOException() = default;

ImageIOException ImageIOException::MemoryRefusal(const QString& sentence)
{
    ImageIOException refusal(sentence);
    refusal.cause_ = Cause::Memory;
    return refusal;
}

ImageIOException ImageIOException::FromReadError(const ImageCodecError& error)
{
    switch (error.kind()) {
    case ImageCodecError::Kind::CannotOpen:
        return ImageIOException(error.IsTransient() ? BusyCode : InputOutputCode, SystemReason(error.code()));
    case ImageCodecError::Kind::Unrecognised:
        return ImageIOException(UnsupportedFormatCode, Sentence(error.what()), Cause::NotAPhoto);
    case ImageCodecError::Kind::Unsupported:
        return ImageIOException(UnsupportedFormatCode, Sentence(error.what())).WithDetailOf(error);
    case ImageCodecError::Kind::Corrupt:
        return ImageIOException(CorruptCode, Sentence(error.what()), Cause::Damaged).WithDetailOf(error);
    case ImageCodecError::Kind::TooLarge:
    case ImageCodecError::Kind::Cancelled:
        // The decoder's words say all: a bound or the reader's own request, not a format
        // or damage.
        return ImageIOException(Sentence(error.what()));
    case ImageCodecError::Kind::Failed:
        break;
    }
    return ImageIOException(InputOutputCode, Sentence(error.what())).WithDetailOf(error);
}

ImageIOException ImageIOException::WithDetailOf(const ImageCodecError& error) &&
{
    QString words = QString::fromLocal8Bit(error.detail().c_str()).trimmed();
    // A library's words may carry bytes of the file; none of them reaches a line of text
    // as a control character.
    for (QChar& character : words)
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char('?');
    detail_ = words;
    if (!detail_.isEmpty()) {
        message_ += QLatin1Char(' ') + DetailSentence();
        utf8_ = message_.toUtf8();
    }
    return std::move(*this);
}

QString ImageIOException::DetailSentence() const
{
    return detail_.isEmpty() ? QString() : QStringLiteral("The decoder said: \"%1\".").arg(detail_);
}

ImageIOException ImageIOException::FromWriteError(const QString& detail, int errorCode)
{
    if (LiesWithTheFileSystem(errorCode))
        return ImageIOException(InputOutputCode, detail + QLatin1Char(' ') + SystemReason(errorCode));
    return ImageIOException(WriteCode, detail);
}

ImageIOException ImageIOException::FromTargetWriteError(const QString& detail, int errorCode)
{
    ImageIOException failure = FromWriteError(detail, errorCode);
    if (LiesWithTheFileSystem(errorCode) || errorCode == EIO)
        failure.targetFileSystemError_ = errorCode;
    return failure;
}

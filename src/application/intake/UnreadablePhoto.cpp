#include "application/intake/UnreadablePhoto.h"

#include <QCoreApplication>

#include "application/BaseGraphicsApplication.h"
#include "imaging/io/ImageIOException.h"

namespace {

QString Translated(const char* text)
{
    return QCoreApplication::translate("UnreadablePhoto", text);
}

// A reason written as a sentence, continued after a colon.
QString Continued(QString reason)
{
    if (reason.size() > 1 && reason.at(0).isUpper() && !reason.at(1).isUpper())
        reason[0] = reason.at(0).toLower();
    return reason;
}

} // namespace

QString UnreadablePhotoText(const QString& path, const ImageIOException& failure)
{
    switch (failure.ReadCause()) {
    case ImageIOException::Cause::NotAPhoto:
        return Translated("'%1' cannot be opened: it is not a JPEG photo, or its start is damaged. %2 opens JPEG "
                          "photos (.jpg, .jpeg).")
            .arg(path, BaseGraphicsApplication::ProductName());
    case ImageIOException::Cause::Damaged: {
        const QString damaged = Translated("'%1' is damaged: %2").arg(path, Continued(failure.Reason()));
        // The library's words, which name no file, follow the reason as its detail.
        return failure.Detail().isEmpty() ? damaged : damaged + QLatin1Char(' ') + failure.DetailSentence();
    }
    case ImageIOException::Cause::Memory:
    case ImageIOException::Cause::Other:
        break;
    }
    return Translated("Unable to load '%1': %2").arg(path, failure.Message());
}

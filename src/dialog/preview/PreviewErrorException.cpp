#include "dialog/preview/PreviewErrorException.h"

#include <QObject>

PreviewErrorException::PreviewErrorException(BVResult result)
{
    switch (result.Code()) {
    case BVResult::Failed:
        message = QObject::tr("A general error occurred during previewing.  Restarting the application may fix the "
                              "problem.");
        break;
    case BVResult::OutOfMemory:
        message = QObject::tr("The filter ran out of available memory while rendering the preview image.");
        break;
    default:
        break;
    }
    messageBytes = message.toUtf8();
}

const char* PreviewErrorException::what() const noexcept
{
    return messageBytes.constData();
}

/*
 * Turns a render's result code into the message for the user, with its UTF-8 bytes made beforehand
 * so that what() only returns a pointer.
 */
#include "dialog/preview/PreviewErrorException.h"

#include <QObject>

#include "application/MemoryShortage.h"

PreviewErrorException::PreviewErrorException(BVResult result)
{
    switch (result.Code()) {
    case BVResult::Failed:
        message = QObject::tr("A general error occurred during previewing.  Restarting the application may fix the "
                              "problem.");
        break;
    case BVResult::OutOfMemory:
        // Made before memory ran out: this is built where it has.
        message = MemoryShortage::PreviewWords();
        // QByteArrayLiteral is compile-time data and needs no heap memory here, where the toUtf8()
        // below would.
        messageBytes = QByteArrayLiteral("The filter ran out of available memory while rendering the preview image.");
        return;
    default:
        break;
    }
    messageBytes = message.toUtf8();
}

const char* PreviewErrorException::what() const noexcept
{
    return messageBytes.constData();
}

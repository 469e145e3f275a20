#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <exception>

#include "imaging/model/BVResult.h"

// A failed preview render as the user is told of it: the message for a result code. It
// travels by value through signals; the code itself is not kept.
class PreviewErrorException : public std::exception
{
public:
    // An empty message: the form signals need to exist.
    PreviewErrorException() = default;
    // -1 and -108 have their messages; any other code an empty one.
    explicit PreviewErrorException(BVResult result);

    const QString& Message() const { return message; }
    const char* what() const noexcept override;

private:
    QString message;
    QByteArray messageBytes;
};

Q_DECLARE_METATYPE(PreviewErrorException)

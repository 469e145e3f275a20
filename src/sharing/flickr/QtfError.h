#pragma once

#include <QMetaType>
#include <QString>

// The outcome of one request: 0 for success, NetworkFailure, XmlFailure or
// NoSuccessReported for the client's own failures, any other code is the service's.
struct QtfError
{
    enum : int
    {
        NoError = 0,
        NetworkFailure = 1001,
        XmlFailure = 1002,
        // A well-formed reply that neither says "ok" nor carries a usable error code.
        NoSuccessReported = 1003
    };

    int code = NoError;
    QString message = QStringLiteral("No Errors");

    bool Failed() const { return code != NoError; }
};

Q_DECLARE_METATYPE(QtfError)

#include "application/ReplySizeLimit.h"

#include <QNetworkReply>

void LimitReplySize(QNetworkReply* reply, qint64 maximumBytes)
{
    // Nothing is read before the reply finishes, so what is available is what has arrived.
    const auto breakOffWhenTooLarge = [reply, maximumBytes] {
        if (reply->isRunning()
            && (reply->bytesAvailable() > maximumBytes
                || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maximumBytes))
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, breakOffWhenTooLarge);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, breakOffWhenTooLarge);
}

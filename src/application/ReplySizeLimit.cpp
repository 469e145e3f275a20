#include "application/ReplySizeLimit.h"

#include <QNetworkReply>

namespace {

const char* const TooLargeProperty = "ombrelReplyTooLarge";

} // namespace

void LimitReplySize(QNetworkReply* reply, qint64 maximumBytes)
{
    // Nothing is read before the reply finishes, so what is available is what has arrived.
    // readyRead comes with every piece that arrives; Qt sends downloadProgress less often,
    // and a fast link could bring far more than the limit between two of them.
    const auto breakOffWhenTooLarge = [reply, maximumBytes] {
        if (reply->isRunning()
            && (reply->bytesAvailable() > maximumBytes
                || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maximumBytes)) {
            reply->setProperty(TooLargeProperty, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, breakOffWhenTooLarge);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, breakOffWhenTooLarge);
}

bool ReplyWasTooLarge(const QNetworkReply* reply)
{
    return reply->property(TooLargeProperty).toBool();
}

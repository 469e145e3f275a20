#pragma once

#include <QtGlobal>

class QNetworkReply;

// Breaks off reply as soon as the service announces or has sent more than maximumBytes; the
// reply then finishes with QNetworkReply::OperationCanceledError, the way every failed
// request of the program ends. For a reply that is read whole once it has finished, which
// Qt otherwise collects however large it grows.
void LimitReplySize(QNetworkReply* reply, qint64 maximumBytes);

// Whether LimitReplySize broke reply off, for a reader that tells a reply too large from
// one that failed in another way.
bool ReplyWasTooLarge(const QNetworkReply* reply);

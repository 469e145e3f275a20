#include "application/NetworkRequestWithTimeout.h"

#include <QUrl>

QNetworkRequest NetworkRequestWithTimeout(const QUrl& url, int timeoutMilliseconds)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

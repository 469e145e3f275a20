#include "application/NetworkRequestWithTimeout.h"

#include <QUrl>

QNetworkRequest NetworkRequestWithTimeout(const QUrl& url, int timeoutMilliseconds)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt otherwise asks for a compressed reply and expands it as it arrives, so a reply of a
    // megabyte could become a gigabyte before any reader can count its bytes. Asked for as
    // they are, replies are counted as they cross the wire, and a compressed one sent anyway
    // stays compressed: no reader can read it.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    return request;
}

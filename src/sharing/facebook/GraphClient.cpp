/*
 * Sends the Graph requests and turns each reply into a signal. A request method pairs Send, which
 * builds and starts the request, with Answer, which ties the reply to one signal. Send reads the
 * token as it stands at that moment, so SetToken has to come before the request.
 */
#include "sharing/facebook/GraphClient.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include "application/NetworkRequestWithTimeout.h"
#include "application/ReplySizeLimit.h"
#include "sharing/facebook/FacebookService.h"

GraphClient::GraphClient(QObject* parent) : QObject(parent), network(new QNetworkAccessManager(this)) {}

QString GraphClient::BodyText(const QByteArray& body)
{
    // indexOf gives -1 when there is no NUL, and the whole body is then decoded.
    const int end = body.indexOf('\0');
    return QString::fromUtf8(end < 0 ? body : body.left(end));
}

void GraphClient::RequestUser()
{
    Answer(Send(QStringLiteral("me"), QString(), false), &GraphClient::UserReplied);
}

void GraphClient::RequestAlbums()
{
    Answer(Send(QStringLiteral("me/albums"), QString(), false), &GraphClient::AlbumsReplied);
}

void GraphClient::CreateAlbum(const QString& name)
{
    // Encoded whole: '&', '=', '+' and '#' in a name stay part of it.
    const QString query = QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    Answer(Send(QStringLiteral("me/albums"), query, true), &GraphClient::AlbumCreated);
}

QNetworkReply* GraphClient::Send(const QString& path, const QString& query, bool post)
{
    QUrl url = FacebookService::GraphUrl(path);
    // The query arrives percent-encoded, so it is parsed strictly.
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request = NetworkRequestWithTimeout(url, DefaultNetworkTimeoutMilliseconds);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!post)
        return network->get(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The album's name travels in the query, so the body is empty.
    return network->post(request, QByteArray());
}

void GraphClient::Answer(QNetworkReply* reply, Handler signal)
{
    LimitReplySize(reply, MaximumReplyBytes);
    // With this as context, a reply that finishes after the client is gone calls nothing.
    connect(reply, &QNetworkReply::finished, this, [this, reply, signal] {
        // Deleted later, not at once: the reply is still emitting finished, and its error and body
        // are read below.
        reply->deleteLater();
        // A reply broken off is closed: there is nothing left to read.
        (this->*signal)(reply->error(), BodyText(reply->isOpen() ? reply->readAll() : QByteArray()));
    });
}

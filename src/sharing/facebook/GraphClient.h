#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The three Graph requests of the upload dialog: the signed-in user, the user's albums and
// a new album. Each reply is answered by the signal of its own request, so requests that
// overlap never take each other's replies. The token travels in an Authorization header,
// never in an address. Bodies are decoded as UTF-8 up to the first NUL byte. TLS errors are
// never ignored: such a request ends as a failed one. GUI thread.
class GraphClient : public QObject
{
    Q_OBJECT

public:
    explicit GraphClient(QObject* parent = nullptr);

    void SetToken(const QString& accessToken) { token = accessToken; }
    const QString& Token() const { return token; }

    void RequestUser();
    void RequestAlbums();
    // Posts a new album named name.
    void CreateAlbum(const QString& name);

    // A user's data or a page of albums is some kilobytes; a reply larger than this is
    // broken off and fails like any other.
    static constexpr qint64 MaximumReplyBytes = 8 << 20;

    // The body as text; empty for a request that failed before any reply.
    static QString BodyText(const QByteArray& body);

signals:
    void UserReplied(QNetworkReply::NetworkError error, const QString& body);
    void AlbumsReplied(QNetworkReply::NetworkError error, const QString& body);
    void AlbumCreated(QNetworkReply::NetworkError error, const QString& body);

private:
    using Handler = void (GraphClient::*)(QNetworkReply::NetworkError, const QString&);
    QNetworkReply* Send(const QString& path, const QString& query, bool post);
    void Answer(QNetworkReply* reply, Handler signal);

    QNetworkAccessManager* network;
    QString token;
};

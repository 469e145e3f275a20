#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include "formats/xml/BoundedXmlReader.h"
#include "sharing/flickr/QtfCall.h"
#include "sharing/flickr/QtfError.h"
#include "sharing/flickr/QtfResponse.h"
#include "sharing/flickr/QtfUploadPhoto.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QtFlickr;

// The network side of QtFlickr: builds and signs the requests, keeps those in flight and
// reads their replies. Signatures are taken over exactly the UTF-8 bytes that are sent,
// so titles, tags and set names in any script survive the service's check.
class QtFlickrPrivate : public QObject
{
    Q_OBJECT

public:
    QtFlickrPrivate(QtFlickr* owner, const QString& apiKey, const QString& apiSecret);
    ~QtFlickrPrivate() override;

    // The 32 lowercase hexadecimal digits of the MD5 digest of the secret followed by each
    // name and its value, names in ascending order, all as UTF-8.
    static QString Signature(const QString& secret, const QMap<QString, QString>& parameters);
    // Fifteen characters, each 1-9 or b-x.
    static QByteArray MakeBoundary();
    // One part of a multipart form: a field, or with a file name the header of a file.
    static QByteArray BuildFormPart(const QString& name, const QString& value, const QByteArray& boundary,
                                    const QString& fileName = QString());

    int SendRequest(const QtfCall& call, const QtfTagRequest& tags, bool get, void* userData);
    int Upload(const QtfUploadPhoto& photo, const QtfTagRequest& tags, void* userData);
    QUrl AuthorizationUrl(const QString& frob, const QString& perms) const;

    // Reads one reply body into the current response and error, which the caller has
    // reset to empty and success.
    void ParseResponse(const QByteArray& body, const QString& rootName, const QtfTagRequest& tags);
    const QtfResponse& CurrentResponse() const { return response; }
    const QtfError& CurrentError() const { return error; }

    // The longest replies list an account's photosets or groups at a few hundred bytes
    // each: 8 MiB holds tens of thousands of them. A longer reply is broken off as it
    // arrives and fails as unreadable.
    static constexpr qint64 MaximumReplyBytes = 8 << 20;

    QString token;
    int timeoutMilliseconds;

private slots:
    void replyFinished(QNetworkReply* reply);
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    struct PendingRequest
    {
        void* userData = nullptr;
        QtfTagRequest tags;
        int requestId = 0;
    };

    // The parameters every request carries besides its own: the key and, when set, the token.
    QMap<QString, QString> WithCredentials(QMap<QString, QString> parameters) const;
    QByteArray SignedQuery(const QMap<QString, QString>& parameters) const;
    QNetworkRequest Request(const QUrl& url) const;
    int Track(QNetworkReply* reply, const QtfTagRequest& tags, void* userData);

    void ReadRequestedTags(const QtfTagRequest& tags);
    void ReadError();
    void SkipElement();

    QString apiKey;
    QString apiSecret;
    QNetworkAccessManager* manager;
    BoundedXmlReader reader{MaximumReplyBytes};
    QtfResponse response;
    QMap<QNetworkReply*, PendingRequest> pending;
    QtfError error;
    QtFlickr* owner;
    int requestCounter = 0;
};

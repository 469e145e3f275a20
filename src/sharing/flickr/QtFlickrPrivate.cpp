#include "sharing/flickr/QtFlickrPrivate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <cmath>

#include "application/NetworkRequestWithTimeout.h"
#include "application/ReplySizeLimit.h"
#include "sharing/flickr/FlickrService.h"
#include "sharing/flickr/QtFlickr.h"

namespace {

constexpr int BoundaryLength = 15;

// Everything but the unreserved characters is percent-encoded: a "+" left as it stands
// would reach the service as a blank and no longer match the signature.
QByteArray Encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

// A quote or a line break in a name would end the header it stands in and let the rest
// of the name pose as form fields of its own.
QByteArray HeaderValue(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

} // namespace

// A child of its owner, so that the requests in flight (each reply is the manager's child
// until it has been read) can be seen from the dialog that uses it.
QtFlickrPrivate::QtFlickrPrivate(QtFlickr* owner, const QString& apiKey, const QString& apiSecret)
    : QObject(owner),
      timeoutMilliseconds(DefaultNetworkTimeoutMilliseconds),
      apiKey(apiKey),
      apiSecret(apiSecret),
      owner(owner)
{
}

QtFlickrPrivate::~QtFlickrPrivate()
{
    // Requests still in flight end without an answer: nobody is left to hear it.
    if (manager)
        disconnect(manager, nullptr, this, nullptr);
}

QNetworkAccessManager* QtFlickrPrivate::Manager()
{
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        connect(manager, &QNetworkAccessManager::finished, this, &QtFlickrPrivate::replyFinished);
    }
    return manager;
}

QString QtFlickrPrivate::Signature(const QString& secret, const QMap<QString, QString>& parameters)
{
    QByteArray signing = secret.toUtf8();
    // QMap keeps its names in ascending order of their UTF-16 code units.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        signing += it.key().toUtf8() + it.value().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(signing, QCryptographicHash::Md5).toHex());
}

QByteArray QtFlickrPrivate::MakeBoundary()
{
    QRandomGenerator* random = QRandomGenerator::global();
    QByteArray boundary;
    for (int i = 0; i < BoundaryLength; ++i) {
        if (random->bounded(2) == 1)
            boundary += char('1' + random->bounded(9));
        else
            boundary += char('b' + random->bounded(23));
    }
    return boundary;
}

QByteArray QtFlickrPrivate::BuildFormPart(const QString& name, const QString& value, const QByteArray& boundary,
                                          const QString& fileName)
{
    QByteArray part = "--" + boundary + "\r\n";
    part += "Content-Disposition: form-data; name=\"" + HeaderValue(name) + '"';
    if (fileName.isEmpty())
        return part + "\r\n\r\n" + value.toUtf8() + "\r\n";
    part += "; filename=\"" + HeaderValue(fileName) + "\"\r\n";
    return part + "Content-Type: image/jpeg\r\n\r\n";
}

QMap<QString, QString> QtFlickrPrivate::WithCredentials(QMap<QString, QString> parameters) const
{
    parameters.insert(QStringLiteral("api_key"), apiKey);
    if (!token.isEmpty())
        parameters.insert(QStringLiteral("auth_token"), token);
    return parameters;
}

QByteArray QtFlickrPrivate::SignedQuery(const QMap<QString, QString>& parameters) const
{
    QByteArray query;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        query += Encoded(it.key()) + '=' + Encoded(it.value()) + '&';
    return query + "api_sig=" + Signature(apiSecret, parameters).toLatin1();
}

QNetworkRequest QtFlickrPrivate::Request(const QUrl& url) const
{
    return NetworkRequestWithTimeout(url, timeoutMilliseconds);
}

int QtFlickrPrivate::Track(QNetworkReply* reply, const QtfTagRequest& tags, void* userData)
{
    PendingRequest entry;
    entry.userData = userData;
    entry.tags = tags;
    entry.requestId = requestCounter;
    pending.insert(reply, entry);
    LimitReplySize(reply, MaximumReplyBytes);
    return requestCounter;
}

int QtFlickrPrivate::SendRequest(const QtfCall& call, const QtfTagRequest& tags, bool get, void* userData)
{
    QMap<QString, QString> parameters = call.arguments;
    parameters.insert(QStringLiteral("method"), call.method);
    const QByteArray query = SignedQuery(WithCredentials(parameters));

    ++requestCounter;
    QNetworkReply* reply = nullptr;
    if (get) {
        QUrl url = FlickrService::RestUrl();
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        reply = Manager()->get(Request(url));
    } else {
        QNetworkRequest request = Request(FlickrService::RestUrl());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = Manager()->post(request, query);
    }
    return Track(reply, tags, userData);
}

QUrl QtFlickrPrivate::AuthorizationUrl(const QString& frob, const QString& perms) const
{
    QMap<QString, QString> parameters;
    parameters.insert(QStringLiteral("api_key"), apiKey);
    parameters.insert(QStringLiteral("frob"), frob);
    parameters.insert(QStringLiteral("perms"), perms);
    const QByteArray query = "api_key=" + Encoded(apiKey) + "&perms=" + Encoded(perms) + "&frob=" + Encoded(frob)
                             + "&api_sig=" + Signature(apiSecret, parameters).toLatin1();
    QUrl url = FlickrService::AuthorizationPageUrl();
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

int QtFlickrPrivate::Upload(const QtfUploadPhoto& photo, const QtfTagRequest& tags, void* userData)
{
    const QByteArray boundary = MakeBoundary();
    QMap<QString, QString> parameters = WithCredentials(photo.arguments);
    if (!photo.photoId.isEmpty())
        parameters.insert(QStringLiteral("photo_id"), photo.photoId);

    QByteArray body;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        body += BuildFormPart(it.key(), it.value(), boundary);
    body += BuildFormPart(QStringLiteral("api_sig"), Signature(apiSecret, parameters), boundary);
    // Only the file's own name: the service takes the title from it, and the folder it
    // was rendered into is nobody's business.
    body += BuildFormPart(QStringLiteral("photo"), QString(), boundary, QFileInfo(photo.file).fileName());
    QFile file(photo.file);
    if (file.open(QIODevice::ReadOnly))
        body += file.readAll();
    body += "\r\n--" + boundary + "--\r\n\r\n";

    const QUrl url = FlickrService::UploadBaseUrl().resolved(
        QUrl(photo.photoId.isEmpty() ? QStringLiteral("upload/") : QStringLiteral("replace/")));
    QNetworkRequest request = Request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));

    ++requestCounter;
    QNetworkReply* reply = Manager()->post(request, body);
    connect(reply, &QNetworkReply::uploadProgress, this, &QtFlickrPrivate::uploadProgress);
    return Track(reply, tags, userData);
}

void QtFlickrPrivate::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    response.clear();
    error = QtfError();
    const PendingRequest entry = pending.take(reply);
    if (ReplyWasTooLarge(reply)) {
        error.code = QtfError::XmlFailure;
        error.message = BoundedXmlReader::TooLargeText(MaximumReplyBytes);
    } else if (reply->error() != QNetworkReply::NoError) {
        error.code = QtfError::NetworkFailure;
        error.message = reply->errorString();
    } else {
        ParseResponse(reply->readAll(), QStringLiteral("rsp"), entry.tags);
    }
    emit owner->requestFinished(entry.requestId, response, error, entry.userData);
}

void QtFlickrPrivate::uploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // The network layer announces 0 of 0 for a reply that ended before sending: there is
    // nothing to tell then.
    if (bytesTotal == 0)
        return;
    const int percent = bytesTotal < 0 ? -1 : int(std::floor(double(bytesSent) / double(bytesTotal) * 100.0 + 0.5));
    emit owner->uploadProgress(percent);
}

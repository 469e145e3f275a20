#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "sharing/flickr/QtfCall.h"
#include "sharing/flickr/QtfError.h"
#include "sharing/flickr/QtfResponse.h"
#include "sharing/flickr/QtfUploadPhoto.h"

class QtFlickrPrivate;

// An asynchronous client of the photo service's REST interface: signs every call with
// the application's secret, sends calls by GET or form POST, uploads or replaces photos as
// multipart forms, and hands each reply, reduced to the elements asked for, back through
// requestFinished with the id the call returned. No call fails at once: every outcome,
// network failures included, arrives as a QtfError. GUI thread only.
class QtFlickr : public QObject
{
    Q_OBJECT

public:
    QtFlickr(const QString& apiKey, const QString& apiSecret, QObject* parent = nullptr);
    ~QtFlickr() override;

    // The user's token, sent with every later request as "auth_token"; empty sends none.
    void SetAuthToken(const QString& token);
    // The signed address of the sign-in page for frob and the permission level perms.
    QUrl AuthorizationUrl(const QString& frob, const QString& perms) const;

    // Each returns the request's id: 1 for a client's first request, then counting up.
    int Get(const QtfCall& call, const QtfTagRequest& tags, void* userData);
    int Post(const QtfCall& call, const QtfTagRequest& tags, void* userData);
    // A new photo when photo.photoId is empty, else a replacement of that photo.
    int Upload(const QtfUploadPhoto& photo, const QtfTagRequest& tags, void* userData);

    // How long a request may go without a byte arriving before it fails.
    void SetTimeout(int milliseconds);

signals:
    void requestFinished(int reqId, QtfResponse response, QtfError err, void* userData);
    // Percent of the running upload's body sent, or -1 when its size is unknown.
    void uploadProgress(int percent);

private:
    friend class QtFlickrPrivate;
    QtFlickrPrivate* d;
};

/*
 * A thin front that passes each call to the private object, which holds the token, the timeout and
 * the requests in flight; GET and POST share one path there and differ by a flag.
 */
#include "sharing/flickr/QtFlickr.h"

#include "sharing/flickr/QtFlickrPrivate.h"

QtFlickr::QtFlickr(const QString& apiKey, const QString& apiSecret, QObject* parent)
    : QObject(parent), d(new QtFlickrPrivate(this, apiKey, apiSecret))
{
}

QtFlickr::~QtFlickr()
{
    // Also a child of this object; deleted here, it leaves the child list and is not deleted
    // twice.
    delete d;
}

void QtFlickr::SetAuthToken(const QString& token)
{
    d->token = token;
}

QUrl QtFlickr::AuthorizationUrl(const QString& frob, const QString& perms) const
{
    return d->AuthorizationUrl(frob, perms);
}

int QtFlickr::Get(const QtfCall& call, const QtfTagRequest& tags, void* userData)
{
    return d->SendRequest(call, tags, true, userData);
}

int QtFlickr::Post(const QtfCall& call, const QtfTagRequest& tags, void* userData)
{
    return d->SendRequest(call, tags, false, userData);
}

int QtFlickr::Upload(const QtfUploadPhoto& photo, const QtfTagRequest& tags, void* userData)
{
    return d->Upload(photo, tags, userData);
}

void QtFlickr::SetTimeout(int milliseconds)
{
    d->timeoutMilliseconds = milliseconds;
}

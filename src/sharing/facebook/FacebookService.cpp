/*
 * Builds the service's addresses from the settings. Nothing is cached: each call reads QSettings
 * again, so a changed setting counts from the next call. Both base addresses pass through
 * WithSlash, which lets the other functions append a path directly.
 */
#include "sharing/facebook/FacebookService.h"

#include <QSettings>
#include <QUrlQuery>

namespace FacebookService {

const char* const GraphAddressKey = "Facebook/Graph Address";
const char* const WebAddressKey = "Facebook/Web Address";
const char* const ApplicationIdKey = "Facebook/Application Id";

namespace {

QString WithSlash(QString address)
{
    if (!address.endsWith('/'))
        address += '/';
    return address;
}

QString Setting(const char* key, const QString& defaultValue)
{
    // The default serves only while the key is absent: a value stored as empty comes back empty.
    return QSettings().value(QString::fromLatin1(key), defaultValue).toString().trimmed();
}

} // namespace

QString GraphAddress()
{
    return WithSlash(Setting(GraphAddressKey, QStringLiteral("https://graph.facebook.com/")));
}

QString WebAddress()
{
    return WithSlash(Setting(WebAddressKey, QStringLiteral("https://www.facebook.com/")));
}

QString ApplicationId()
{
    // Fifteen digits that name no application: the real id is configuration.
    return Setting(ApplicationIdKey, QStringLiteral("000000000000000"));
}

QString SuccessPageAddress()
{
    return WebAddress() + QStringLiteral("connect/login_success.html");
}

QString AuthorizationEndpoint()
{
    return GraphAddress() + QStringLiteral("oauth/authorize");
}

QUrl AuthorizationUrl()
{
    QUrlQuery query;
    // The redirect address comes from SuccessPageAddress, so a change of the web host moves the
    // sign-in's landing page with it.
    query.setQueryItems({{QStringLiteral("client_id"), ApplicationId()},
                         {QStringLiteral("redirect_uri"), SuccessPageAddress()},
                         {QStringLiteral("type"), QStringLiteral("user_agent")},
                         {QStringLiteral("display"), QStringLiteral("popup")},
                         {QStringLiteral("scope"), QStringLiteral("user_photos,publish_stream,offline_access")}});
    QUrl url(AuthorizationEndpoint());
    url.setQuery(query);
    return url;
}

QUrl GraphUrl(const QString& path)
{
    return QUrl(GraphAddress() + path);
}

QUrl PhotoPageUrl(const QString& userId)
{
    QUrl url(WebAddress() + QStringLiteral("photos.php"));
    QUrlQuery query;
    // Encoded beforehand, so that a separator in the id stays part of the value: "a&b" goes in as
    // "a%26b".
    query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(userId)));
    url.setQuery(query);
    return url;
}

} // namespace FacebookService

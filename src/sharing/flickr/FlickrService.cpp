/*
 * Reads the service's address and credentials from the settings and derives the other addresses
 * from that one base. Nothing is cached: each call reads the settings again, so a changed value
 * counts from the next call on.
 */
#include "sharing/flickr/FlickrService.h"

#include <QSettings>

const char* const FlickrService::AddressKey = "Flickr/Service Address";
const char* const FlickrService::ApiKeyKey = "Flickr/API Key";
const char* const FlickrService::SharedSecretKey = "Flickr/Shared Secret";
const char* const FlickrService::GroupIdKey = "Flickr/Group Id";

namespace {

QString Setting(const char* key, const QString& defaultValue)
{
    // A default-constructed QSettings uses the application's organization and name, which must be
    // set before the first call.
    return QSettings().value(QLatin1String(key), defaultValue).toString();
}

QUrl Relative(const QString& path)
{
    // The path must not begin with "/", or it would replace the base's own path: "services/rest/"
    // under "/api/" gives "/api/services/rest/".
    return FlickrService::Address().resolved(QUrl(path));
}

} // namespace

QUrl FlickrService::Address()
{
    QString address = Setting(AddressKey, QStringLiteral("https://www.flickr.com/"));
    // Paths are resolved against it: without the closing "/" its last segment would be dropped.
    if (!address.endsWith('/'))
        address += '/';
    return QUrl(address);
}

QString FlickrService::ApiKey()
{
    return Setting(ApiKeyKey, QStringLiteral("00000000000000000000000000000000"));
}

QString FlickrService::SharedSecret()
{
    return Setting(SharedSecretKey, QStringLiteral("0000000000000000"));
}

QString FlickrService::GroupId()
{
    return Setting(GroupIdKey, QStringLiteral("00000000@N00"));
}

QUrl FlickrService::RestUrl()
{
    return Relative(QStringLiteral("services/rest/"));
}

QUrl FlickrService::AuthorizationPageUrl()
{
    return Relative(QStringLiteral("services/auth/"));
}

QUrl FlickrService::UploadBaseUrl()
{
    // The closing "/" matters: "upload/" and "replace/" are resolved against this address.
    return Relative(QStringLiteral("services/"));
}

QString FlickrService::GroupPageUrl()
{
    // Encoded, an id holding "/", "?" or "#" stays a single path segment.
    return Relative(QStringLiteral("groups/") + QUrl::toPercentEncoding(GroupId()) + '/').toString();
}

QString FlickrService::GroupPoolUrl()
{
    return Relative(QStringLiteral("groups/") + QUrl::toPercentEncoding(GroupId()) + QStringLiteral("/pool/"))
        .toString();
}

QString FlickrService::HomePageUrl()
{
    return Address().toString();
}

#pragma once

#include <QString>
#include <QUrl>

// Where the photo service lives and who the program is to it: the Graph endpoint (its API
// host), its web host (sign-in success page, the user's photo page) and the program's
// application id. Each is a setting of the group "Facebook" so that a compatible service
// can stand in; the defaults speak https. The application id has no real value built in.
namespace FacebookService {

extern const char* const GraphAddressKey;
extern const char* const WebAddressKey;
extern const char* const ApplicationIdKey;

// The Graph endpoint, ending in '/'.
QString GraphAddress();
// The web host, ending in '/'.
QString WebAddress();
QString ApplicationId();

// The address that the sign-in redirects to and whose fragment carries the token.
QString SuccessPageAddress();
// The sign-in page with its query.
QUrl AuthorizationUrl();
// The sign-in page without its query, for the load bar's caption.
QString AuthorizationEndpoint();
// A Graph address: path below the endpoint (e.g. "me/albums").
QUrl GraphUrl(const QString& path);
// The user's photo page on the web host.
QUrl PhotoPageUrl(const QString& userId);

} // namespace FacebookService

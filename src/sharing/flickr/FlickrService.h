#pragma once

#include <QString>
#include <QUrl>

// Where the photo service lives and how this program introduces itself to it. All are
// settings of the "Flickr" group, so that the program can be pointed at a compatible
// service and given the keys its publisher registered; the defaults are placeholders, not
// working keys.
class FlickrService
{
public:
    // The service's web address, ending in "/"; https unless the setting says otherwise.
    static QUrl Address();
    // The application's key (32 lowercase hexadecimal digits) and signing secret (16).
    static QString ApiKey();
    static QString SharedSecret();
    // The id of the publisher's group on the service.
    static QString GroupId();

    // The REST endpoint, the sign-in page and the base of the upload and replace
    // addresses.
    static QUrl RestUrl();
    static QUrl AuthorizationPageUrl();
    static QUrl UploadBaseUrl();
    // The pages the dialog links to: the publisher's group, its photo pool, the service's
    // home page.
    static QString GroupPageUrl();
    static QString GroupPoolUrl();
    static QString HomePageUrl();

    static const char* const AddressKey;
    static const char* const ApiKeyKey;
    static const char* const SharedSecretKey;
    static const char* const GroupIdKey;
};

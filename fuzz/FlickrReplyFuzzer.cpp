// The photo service's XML replies, read with every element the upload dialog asks for
// (frob, token, sets, groups, the new photo's id). Whatever the body, a reply that is
// reported as a failure carries no elements.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "sharing/flickr/QtFlickr.h"
#include "sharing/flickr/QtFlickrPrivate.h"

namespace {

const QtfTagRequest& RequestedTags()
{
    static const QtfTagRequest tags{{QStringLiteral("frob"), QString()},
                                    {QStringLiteral("token"), QString()},
                                    {QStringLiteral("perms"), QString()},
                                    {QStringLiteral("user"), QStringLiteral("nsid,username,fullname")},
                                    {QStringLiteral("photoset"), QStringLiteral("id")},
                                    {QStringLiteral("title"), QString()},
                                    {QStringLiteral("group"), QStringLiteral("nsid")},
                                    {QStringLiteral("photoid"), QString()}};
    return tags;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fresh client for every reply: the reader expects an empty response and no error.
    QtFlickr owner{QString(), QString()};
    QtFlickrPrivate worker{&owner, QString(), QString()};
    worker.ParseResponse(FuzzBytes(data, size), QStringLiteral("rsp"), RequestedTags());
    if (worker.CurrentError().Failed() && !worker.CurrentResponse().isEmpty())
        std::abort();
    return 0;
}

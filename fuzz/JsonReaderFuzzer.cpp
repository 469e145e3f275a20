// The web service's JSON replies, as the sign-in reads them: the whole body as UTF-8 text.
// Whatever the text, the reader must stay inside it and come back with a value or its
// error flag.

#include <QString>
#include <QVariant>
#include <cstdint>

#include "FuzzInput.h"
#include "sharing/json/JsonReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool error = false;
    const QVariant value = ParseJson(QString::fromUtf8(FuzzBytes(data, size)), &error);
    // The callers' use of a reply: as an object, its fields by name.
    const QVariantMap fields = value.toMap();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        (void)it.value().toString();
    return 0;
}

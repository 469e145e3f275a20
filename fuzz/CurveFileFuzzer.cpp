// Curve files (".f1c") as the curve editor opens them, from a file in text mode. A file
// the editor accepts, saved again, opens again to the same curves.

#include <QBuffer>
#include <QFile>
#include <cstdint>

#include "FuzzInput.h"
#include "controls/curves/ToneCurveDocument.h"
#include "render/curves/ToneCurveData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile file(WriteFuzzFile(data, size, QStringLiteral(".f1c")));
    RequireFuzz(file.open(QIODevice::ReadOnly | QIODevice::Text));
    ToneCurveData opened;
    if (!ReadToneCurveDocument(file, opened))
        return 0;

    const QByteArray saved = WriteToneCurveDocument(opened).toUtf8();
    QBuffer buffer;
    buffer.setData(saved);
    RequireFuzz(buffer.open(QIODevice::ReadOnly));
    ToneCurveData reopened;
    RequireFuzz(ReadToneCurveDocument(buffer, reopened));
    RequireFuzz(WriteToneCurveDocument(reopened).toUtf8() == saved);
    return 0;
}

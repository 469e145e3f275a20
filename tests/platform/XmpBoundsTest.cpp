#include <QString>
#include <gtest/gtest.h>

#include "platform/XmpBounds.h"

namespace {

// The text in UTF-16, big-endian or little-endian, as the toolkit would also take it.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Nesting far past the bounds inside character data that opens and closes with two
// characters whose bytes, in that byte order, read as '<?' and '?>'.
QString NestingHiddenFromAByteScan(bool bigEndian)
{
    const QChar opens(bigEndian ? 0x3C3F : 0x3F3C);
    const QChar closes(bigEndian ? 0x3F3E : 0x3E3F);
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + QString(opens) + QString("<a>").repeated(1000)
           + QString("</a>").repeated(1000) + QString(closes) + "</x:xmpmeta>";
}

} // namespace

TEST(XmpBounds, RefusesTextTheToolkitWouldReadInAWiderEncoding)
{
    const struct
    {
        const char* name;
        QByteArray text;
        bool refused;
    } cases[] = {
        {"utf8_packet", QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><a>b</a></x:xmpmeta>"), false},
        {"utf8_with_its_byte_order_mark", QByteArray("\xEF\xBB\xBF<x:xmpmeta/>"), false},
        {"utf16_big_endian", Utf16(NestingHiddenFromAByteScan(true), true), true},
        {"utf16_little_endian", Utf16(NestingHiddenFromAByteScan(false), false), true},
        {"utf16_big_endian_marked", QByteArray("\xFE\xFF") + Utf16(NestingHiddenFromAByteScan(true), true), true},
        {"utf16_little_endian_marked", QByteArray("\xFF\xFE") + Utf16(NestingHiddenFromAByteScan(false), false), true},
        {"utf32_big_endian", QByteArray("\0\0\0<", 4), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!XmpBounds::Check(c.text).isEmpty(), c.refused) << XmpBounds::Check(c.text).toStdString();
    }
}

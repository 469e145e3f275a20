#include <QString>
#include <gtest/gtest.h>

#include "formats/xmp/XmpBounds.h"
#include "support/TestXmpFiles.h"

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

namespace {

// A description holding body, after attributes of its own.
QByteArray Described(const QByteArray& body, const QByteArray& attributes = QByteArray())
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:t=\"http://example.com/t/\""
           + attributes + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray Attributes(int count)
{
    return RepeatedTestXmp(count, " t:a#='v'");
}

// References to fill the items read but those of the frame and the few more given.
QByteArray References(const QByteArray& reference, int more)
{
    return reference.repeated(XmpBounds::MostItemsRead - more);
}

QByteArray Declarations(int count)
{
    return RepeatedTestXmp(count, "<a:p xmlns:a=\"http://example.com/#/\">x</a:p>");
}

} // namespace

// What an XML reader would take long over is refused from the bytes, before one sees them:
// attributes it compares with each other and declarations it looks prefixes up among.
TEST(XmpBounds, RefusesFromTheBytesWhatAReaderWouldTakeLongOver)
{
    const struct
    {
        const char* name;
        QByteArray text;
        const char* refused;
    } cases[] = {
        {"attributes_at_the_bound", Described("", Attributes(XmpBounds::MostAttributes)), ""},
        {"attributes_past_it", Described("", Attributes(XmpBounds::MostAttributes + 1)), "more than 1007 attributes"},
        {"attributes_in_double_quotes_past_it",
         Described("", Attributes(XmpBounds::MostAttributes + 1).replace('\'', '"')), "more than 1007 attributes"},
        // Declarations have a bound of their own: the toolkit's text of a packet at the
        // property bound declares its namespaces beside its properties on one element.
        {"attributes_at_the_bound_beside_declarations",
         Described("", Attributes(XmpBounds::MostAttributes) + RepeatedTestXmp(200, " xmlns:n#='http://n.example/#/'")),
         ""},
        {"declarations_at_the_bound", Described(Declarations(1997)), ""},
        {"declarations_past_it", Described(Declarations(1998)), "declares namespaces more than 2000 times"},
        // Items are no business of the first look: a property of more than the packet holds is
        // left out alone as the text is read (XmpTreeReader), however many.
        {"references_at_the_items_read", Described("<t:v>" + References("&amp;", 4) + "</t:v>"), ""},
        {"references_past_them", Described("<t:v>" + References("&#38;", 3) + "</t:v>"), ""},
        {"references_in_an_attribute_past_them", Described("", " t:v='" + References("&lt;", 3) + "'"), ""},
        // In a comment or in character data nothing is a reference.
        {"ampersands_in_a_comment", Described("<!--" + QByteArray("&").repeated(60000) + "-->"), ""},
        {"ampersands_in_character_data", Described("<t:v><![CDATA[" + QByteArray("&").repeated(60000) + "]]></t:v>"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refused = XmpBounds::Check(c.text);
        EXPECT_TRUE(refused.contains(QLatin1String(c.refused))) << refused.toStdString();
        EXPECT_EQ(refused.isEmpty(), *c.refused == '\0') << refused.toStdString();
    }
}

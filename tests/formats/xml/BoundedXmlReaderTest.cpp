#include "formats/xml/BoundedXmlReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTextCodec>
#include <chrono>
#include <string>
#include <type_traits>
#include <utility>

#include "support/QtPrinters.h"
#include "support/RunawayTimeLimit.h"
#include "support/TempFolder.h"

namespace {

const QString TooLarge = QStringLiteral("The document is larger than %1 bytes.");
const QString Declares = QStringLiteral("The document declares entities or defaults of its own, which are not read.");

// Every token the reader gives, as "Name" for elements, "=text" for character data and
// "@value" for attribute values, then "!" and the error when one stopped it; joined by
// blanks.
QString Tokens(BoundedXmlReader& reader)
{
    QStringList tokens;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType type = reader.readNext();
        if (type == QXmlStreamReader::StartElement) {
            tokens << reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                tokens << "@" + attribute.value().toString();
        } else if (type == QXmlStreamReader::Characters) {
            tokens << "=" + reader.text().toString();
        }
    }
    if (reader.hasError())
        tokens << "!" + reader.errorString();
    return tokens.join(' ');
}

// Whether code outside the reader can hand it text of its own, or pass it where a plain
// Qt reader is taken: either would read a document the checks never saw.
template <typename Reader, typename = void>
struct TakesAddedData : std::false_type
{
};
template <typename Reader>
struct TakesAddedData<Reader, std::void_t<decltype(std::declval<Reader&>().addData(QByteArray()))>> : std::true_type
{
};
template <typename Reader, typename = void>
struct TakesADevice : std::false_type
{
};
template <typename Reader>
struct TakesADevice<Reader, std::void_t<decltype(std::declval<Reader&>().setDevice(nullptr))>> : std::true_type
{
};
template <typename Reader, typename = void>
struct CanBeCleared : std::false_type
{
};
template <typename Reader>
struct CanBeCleared<Reader, std::void_t<decltype(std::declval<Reader&>().clear())>> : std::true_type
{
};

// Qt's own reader takes all three, so the checks below would see them if they were reachable.
static_assert(TakesAddedData<QXmlStreamReader>::value && TakesADevice<QXmlStreamReader>::value
              && CanBeCleared<QXmlStreamReader>::value);
static_assert(!TakesAddedData<BoundedXmlReader>::value, "unchecked text could be added to a checked document");
static_assert(!TakesADevice<BoundedXmlReader>::value, "an unchecked device could replace the checked document");
static_assert(!CanBeCleared<BoundedXmlReader>::value, "a cleared reader could be fed anything");
static_assert(!std::is_convertible_v<BoundedXmlReader&, QXmlStreamReader&>,
              "a reader handed on as Qt's could be fed anything");

struct Case
{
    const char* name;
    QByteArray document;
    qint64 limit;
    QString tokens;
};

// The same documents by every way in: bytes, a text (two bytes a character) and a file.
TEST(BoundedXmlReader, RefusesLargeDocumentsAndDeclarationsBeforeTheFirstToken)
{
    const QByteArray plain = "<s a=\"v\">text</s>";
    const Case cases[] = {
        {"a document within the limit", plain, 2 * plain.size(), "s @v =text"},
        {"one byte too many", plain, plain.size() - 1, "!" + TooLarge.arg(plain.size() - 1)},
        {"an entity, even unused", "<!DOCTYPE s [<!ENTITY e \"x\">]><s/>", 1000, "!" + Declares},
        {"a quadratic entity", "<!DOCTYPE s [<!ENTITY e \"" + QByteArray(200, 'x') + "\">]><s>&e;&e;&e;&e;</s>", 1000,
         "!" + Declares},
        {"a parameter entity", "<!DOCTYPE s [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><s>&e;</s>", 1000,
         "!" + Declares},
        {"an attribute default", "<!DOCTYPE s [<!ATTLIST s a CDATA \"default\">]><s/>", 1000, "!" + Declares},
        {"an unparsed entity", "<!DOCTYPE s [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]><s/>", 1000,
         "!" + Declares},
        {"an element type", "<!DOCTYPE s [<!ELEMENT s ANY>]><s/>", 1000, "!" + Declares},
        // Feeds of an old form still name their type this way; Qt never fetches it.
        {"an outside declaration only",
         "<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
         "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\"><rss/>",
         1000, "rss"},
        {"a declaration after comments and instructions",
         "<?xml version=\"1.0\"?><!-- c --><?p x?><!DOCTYPE s [<!ENTITY e \"x\">]><s>&e;</s>", 1000, "!" + Declares},
        // Qt reads a declaration wherever it stands, repeating its parameter entities, and
        // only then finds it out of place.
        {"a declaration after the root element", "<s/><!DOCTYPE s [<!ENTITY % p \"<!-- x -->\"> %p;%p;]>", 1000,
         "!" + Declares},
        {"a declaration inside the root element", "<s>text<!DOCTYPE s [<!ENTITY % p \"<!-- x -->\"> %p;]></s>",
         1000, "!" + Declares},
        {"a subset behind an identifier holding '>' and '['",
         "<!DOCTYPE s SYSTEM \"a>[b\" [<!ENTITY e \"x\">]><s>&e;</s>", 1000, "!" + Declares},
        {"a subset of a parameter entity reference alone", "<!DOCTYPE s [ %p; ]><s/>", 1000, "!" + Declares},
        {"an empty declaration", "<!DOCTYPE s [ \n ]><s>&amp;&#65;</s>", 1000, "s =&A"},
        {"a broken document stays broken", "<s>text", 1000, "s !Premature end of document."},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedXmlReader bytes(c.document, c.limit);
        EXPECT_EQ(Tokens(bytes), c.tokens);

        const QString path = folder.writeFile("document.xml", c.document);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        BoundedXmlReader fromFile(file, c.limit);
        EXPECT_EQ(Tokens(fromFile), c.tokens);

        const QString text = QString::fromUtf8(c.document);
        BoundedXmlReader fromText(text, 2 * c.limit);
        EXPECT_EQ(Tokens(fromText), QString(c.tokens).replace(TooLarge.arg(c.limit), TooLarge.arg(2 * c.limit)));
    }
}

// Every encoding Qt's reader takes a document in, told by a byte order mark, by the bytes
// of the first '<' or by the declaration: the same document reads the same, and the same
// declaration is refused.
TEST(BoundedXmlReader, DocumentsReadAlikeAndDeclarationsAreFoundInEveryEncoding)
{
    const struct
    {
        const char* codec;
        bool byteOrderMark;
    } encodings[] = {{"UTF-8", false}, {"UTF-8", true},     {"UTF-16LE", false}, {"UTF-16BE", false},
                     {"UTF-16", true}, {"UTF-32LE", false}, {"UTF-32BE", true},  {"ISO-8859-1", false}};
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(std::string(encoding.codec) + (encoding.byteOrderMark ? " with a byte order mark" : ""));
        QTextCodec* codec = QTextCodec::codecForName(encoding.codec);
        ASSERT_TRUE(codec);
        QTextCodec::ConverterState state(encoding.byteOrderMark ? QTextCodec::DefaultConversion
                                                                : QTextCodec::IgnoreHeader);
        const auto encoded = [&](const QString& body) {
            const QString document = "<?xml version=\"1.0\" encoding=\"" + QString(encoding.codec) + "\"?>" + body;
            QTextCodec::ConverterState fresh(state.flags);
            return codec->fromUnicode(document.constData(), document.size(), &fresh);
        };
        BoundedXmlReader plain(encoded(QStringLiteral("<s a=\"\u00e9t\u00e9\">caf\u00e9</s>")), 1000);
        EXPECT_EQ(Tokens(plain), QStringLiteral("s @\u00e9t\u00e9 =caf\u00e9"));
        BoundedXmlReader declaring(encoded(QStringLiteral("<!DOCTYPE s [<!ENTITY e \"x\">]><s>&e;</s>")), 1000);
        EXPECT_EQ(Tokens(declaring), "!" + Declares);
    }
}

// A text is read as the text it is. Made into bytes, a text that starts with a zero
// character looked like UTF-16 to Qt's reader, which then read a document the check had
// never seen.
TEST(BoundedXmlReader, ATextIsReadAsItsOwnCharacters)
{
    const QByteArray utf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(
        QStringLiteral("<!DOCTYPE s [<!ENTITY e \"x\">]><s>&e;</s>"));
    BoundedXmlReader reader(QString::fromLatin1(utf16), 1000);
    const QString tokens = Tokens(reader);
    EXPECT_TRUE(tokens.startsWith(QLatin1Char('!'))) << tokens.toStdString();
    EXPECT_NE(tokens, "s =x");
}

// A declaration left open runs to the end of the document, and a document may hold one
// after another. Each was once looked through to the end on its own: a mebibyte of them
// kept a reader busy for a minute, these four for a quarter of an hour. Whichever way such
// a document ends, it is judged as a single declaration would be.
TEST(BoundedXmlReader, ManyUnclosedDeclarationsAreJudgedInOnePass)
{
    constexpr qint64 limit = 4 << 20;
    const QByteArray open = "<!DOCTYPE s \"";
    const QByteArray many = open.repeated(int(limit / open.size()) - 4);
    const struct
    {
        const char* name;
        QByteArray end;
        bool declares;
    } cases[] = {
        {"never closed", "", false},
        {"closed by the last quote", "\">", false},
        {"a subset after the last quote", "\" [<!ENTITY e \"x\">]>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Half a second here; only a runaway is stopped.
        const RunawayTimeLimit time(std::string("judging declarations ") + c.name, std::chrono::seconds(60));
        BoundedXmlReader reader(many + c.end, limit);
        const QString tokens = Tokens(reader);
        EXPECT_EQ(tokens == "!" + Declares, c.declares) << tokens.left(200).toStdString();
    }
}

TEST(BoundedXmlReader, AFileAboveTheLimitIsNeverRead)
{
    TempFolder folder;
    QFile file(folder.writeFile("large.xml", "<s>" + QByteArray(5000, 'x') + "</s>"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    BoundedXmlReader reader(file, 4096);
    EXPECT_EQ(file.pos(), 0);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readNext(), QXmlStreamReader::Invalid);
    EXPECT_EQ(reader.errorString(), TooLarge.arg(4096));

    // Counted from where the device stands, as a stream reader would read it.
    ASSERT_TRUE(file.seek(910));
    EXPECT_FALSE(BoundedXmlReader::ReadAtMost(file, 4096));
    ASSERT_TRUE(file.seek(911));
    EXPECT_EQ(BoundedXmlReader::ReadAtMost(file, 4096)->size(), 4096);
}

TEST(BoundedXmlReader, RestartingReadsTheNextDocumentUnderTheSameLimit)
{
    BoundedXmlReader reader(20);
    reader.Restart("<s>first</s>");
    EXPECT_EQ(Tokens(reader), "s =first");
    reader.Restart("<s>" + QByteArray(20, 'x') + "</s>");
    EXPECT_EQ(Tokens(reader), "!" + TooLarge.arg(20));
    reader.Restart("<t>second</t>");
    EXPECT_EQ(Tokens(reader), "t =second");
}

} // namespace

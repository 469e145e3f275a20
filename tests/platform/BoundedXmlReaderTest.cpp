/*
 * Checks an XML reader that takes a byte limit and turns away documents that are too large or
 * bring declarations of their own. Tokens() flattens whatever a reader yields into one line of
 * text, so a refusal, a normal parse and a parse error are all compared as strings. A refused
 * document shows the error alone, with no token before it.
 */
#include "platform/BoundedXmlReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTextCodec>

#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace {

const QString TooLarge = QStringLiteral("The document is larger than %1 bytes.");
const QString Declares = QStringLiteral("The document declares entities or defaults of its own, which are not read.");

// Every token the reader gives, as "Name" for elements, "=text" for character data and
// "@value" for attribute values, then "!" and the error when one stopped it; joined by
// blanks.
QString Tokens(QXmlStreamReader& reader)
{
    // End tags, the document's start and end, and the DOCTYPE add nothing to the line.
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
    // Asked after the loop, since an error ends the reading as well; tokens read before it stay in
    // front, as in "s !Premature end of document."
    if (reader.hasError())
        tokens << "!" + reader.errorString();
    return tokens.join(' ');
}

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
    // The plain document has 17 bytes, so the first two limits are 34 and 16. The documents with
    // declarations all fit within their 1000 bytes, so size cannot be what refuses them.
    // Predefined entities and character references need no declaration: &amp;&#65; reads as &A.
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
        {"an empty declaration", "<!DOCTYPE s []><s>&amp;&#65;</s>", 1000, "s =&A"},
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
        // A text counts two bytes a character, so the limit doubles with it. In the second case 17
        // characters make 34 bytes against a limit of 32, and the message must then name 32
        // instead of 16.
        BoundedXmlReader fromText(text, 2 * c.limit);
        EXPECT_EQ(Tokens(fromText), QString(c.tokens).replace(TooLarge.arg(c.limit), TooLarge.arg(2 * c.limit)));
    }
}

TEST(BoundedXmlReader, DeclarationsAreFoundInAnyEncoding)
{
    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                            "<!DOCTYPE s [<!ENTITY e \"x\">]><s>&e;</s>");
    // In UTF-16 each of these characters takes two bytes, one of them zero, so a plain byte search
    // for the declaration would miss it.
    BoundedXmlReader reader(QTextCodec::codecForName("UTF-16")->fromUnicode(document), 1000);
    EXPECT_EQ(Tokens(reader), "!" + Declares);
}

TEST(BoundedXmlReader, AFileAboveTheLimitIsNeverRead)
{
    TempFolder folder;
    // The file has 5000 + 7 = 5007 bytes.
    QFile file(folder.writeFile("large.xml", "<s>" + QByteArray(5000, 'x') + "</s>"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    BoundedXmlReader reader(file, 4096);
    EXPECT_EQ(file.pos(), 0);
    // The refusal is already in force before the first readNext().
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readNext(), QXmlStreamReader::Invalid);
    EXPECT_EQ(reader.errorString(), TooLarge.arg(4096));

    // Counted from where the device stands, as a stream reader would read it.
    ASSERT_TRUE(file.seek(910));
    // From 910 there are 5007 - 910 = 4097 bytes left, one too many, so nothing is returned. From
    // 911 there are 4096, which just fits.
    EXPECT_FALSE(BoundedXmlReader::ReadAtMost(file, 4096));
    ASSERT_TRUE(file.seek(911));
    EXPECT_EQ(BoundedXmlReader::ReadAtMost(file, 4096)->size(), 4096);
}

TEST(BoundedXmlReader, RestartingReadsTheNextDocumentUnderTheSameLimit)
{
    // The limit holds for each document by itself: the first and third have 12 and 13 bytes,
    // together more than 20, and both are read. The second has 27 and is refused, and its error
    // must not carry over to the third.
    BoundedXmlReader reader(20);
    reader.Restart("<s>first</s>");
    EXPECT_EQ(Tokens(reader), "s =first");
    reader.Restart("<s>" + QByteArray(20, 'x') + "</s>");
    EXPECT_EQ(Tokens(reader), "!" + TooLarge.arg(20));
    reader.Restart("<t>second</t>");
    EXPECT_EQ(Tokens(reader), "t =second");
}

} // namespace

#include "formats/xml/BoundedXmlReader.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>
#include <QTextCodec>
#include <vector>

namespace {

// The byte order mark, which Qt's reader drops from the start of a document.
constexpr char16_t ByteOrderMark = 0xFEFF;

// The codec Qt's reader picks from a document's first four bytes: a byte order mark, or
// the bytes of a '<' in UTF-32 or UTF-16; UTF-8 otherwise.
QTextCodec* CodecFromFirstBytes(const QByteArray& document)
{
    int mib = 106; // UTF-8
    if (document.size() >= 4) {
        const auto byte = [&document](int i) { return static_cast<uchar>(document.at(i)); };
        if ((byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF)
            || (byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0))
            mib = 1017; // UTF-32 with a byte order mark
        else if (byte(0) == 0x3C && byte(1) == 0 && byte(2) == 0 && byte(3) == 0)
            mib = 1019; // UTF-32LE
        else if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == 0x3C)
            mib = 1018; // UTF-32BE
        else if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE))
            mib = 1015; // UTF-16 with a byte order mark
        else if (byte(0) == 0x3C && byte(1) == 0)
            mib = 1014; // UTF-16LE
        else if (byte(0) == 0 && byte(1) == 0x3C)
            mib = 1013; // UTF-16BE
    }
    return QTextCodec::codecForMib(mib);
}

// The encoding named by the XML declaration at the start of text; empty without one.
// Documents are read on several threads at once, so each reading has its own expression.
QString DeclaredEncoding(const QString& text)
{
    const QRegularExpression declaration(QStringLiteral(
        "^\\x{FEFF}?<\\?xml\\s[^>]*?\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    return declaration.match(text).captured(2);
}

// The document as text, decoded as Qt's reader decodes it: by its first bytes, then by the
// encoding its declaration names.
QString DecodedText(const QByteArray& document)
{
    QTextCodec* codec = CodecFromFirstBytes(document);
    QString text = codec->toUnicode(document);
    QTextCodec* declared = QTextCodec::codecForName(DeclaredEncoding(text).toLatin1());
    if (declared && declared != codec)
        text = declared->toUnicode(document);
    return text;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// For every place in text: whether a document type declaration read on from there,
// outside a quoted identifier, brings declarations of its own, an internal subset ('['
// before the closing '>') holding more than white space. One that only names an outside
// subset is harmless: Qt never fetches it. Each place's answer follows from one further on,
// so all are worked out in one pass from the end: looking through to the end from every
// declaration of a text holding thousands, none of them closed, took minutes.
std::vector<bool> SubsetsAhead(const QString& text)
{
    const int size = text.size();
    std::vector<bool> subset(static_cast<std::size_t>(size) + 1, false);
    // The next of each character after the place at hand; -1 where none follows.
    int nextDoubleQuote = -1;
    int nextSingleQuote = -1;
    int nextClosingBracket = -1;
    int nextNonBlank = -1;
    for (int i = size - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            // The closing bracket is no blank itself: the first one after '[' is the first
            // character that is none only when the subset is empty.
            subset[i] = nextClosingBracket < 0 || nextNonBlank < nextClosingBracket;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int closingQuote = c == QLatin1Char('"') ? nextDoubleQuote : nextSingleQuote;
            subset[i] = closingQuote >= 0 && subset[closingQuote + 1];
        } else if (c != QLatin1Char('>')) {
            subset[i] = subset[i + 1];
        }
        if (c == QLatin1Char('"'))
            nextDoubleQuote = i;
        else if (c == QLatin1Char('\''))
            nextSingleQuote = i;
        else if (c == QLatin1Char(']'))
            nextClosingBracket = i;
        if (!IsBlank(c))
            nextNonBlank = i;
    }
    return subset;
}

// Whether any document type declaration in text declares anything. Qt reads a declaration
// wherever it stands, before, inside or after the root element, and expands the parameter
// entities of its subset while it reads it, before it can tell that the declaration stands
// where none may; the entities and attribute defaults the subset declares are expanded
// wherever they are used afterwards. So the whole text is searched, and with it the
// comments and character data, where a declaration is only refused in vain.
bool DeclaresAnything(const QString& text)
{
    const QLatin1String keyword("<!DOCTYPE");
    int start = text.indexOf(keyword);
    if (start < 0)
        return false;
    const std::vector<bool> subsets = SubsetsAhead(text);
    for (; start >= 0; start = text.indexOf(keyword, start + keyword.size())) {
        if (subsets[start + keyword.size()])
            return true;
    }
    return false;
}

} // namespace

BoundedXmlReader::BoundedXmlReader(qint64 maximumBytes)
    : maximumBytes(maximumBytes)
{
}

BoundedXmlReader::BoundedXmlReader(QIODevice& device, qint64 maximumBytes)
    : maximumBytes(maximumBytes)
{
    const std::optional<QByteArray> document = ReadAtMost(device, maximumBytes);
    if (document)
        Start(*document);
    else
        raiseError(TooLargeText(maximumBytes));
}

BoundedXmlReader::BoundedXmlReader(const QByteArray& document, qint64 maximumBytes)
    : maximumBytes(maximumBytes)
{
    Start(document);
}

BoundedXmlReader::BoundedXmlReader(const QString& document, qint64 maximumBytes)
    : maximumBytes(maximumBytes)
{
    if (qint64(document.size()) * qint64(sizeof(QChar)) > maximumBytes)
        raiseError(TooLargeText(maximumBytes));
    else
        StartText(document);
}

void BoundedXmlReader::Restart(const QByteArray& document)
{
    clear();
    Start(document);
}

std::optional<QByteArray> BoundedXmlReader::ReadAtMost(QIODevice& device, qint64 maximumBytes)
{
    if (!device.isSequential() && device.size() - device.pos() > maximumBytes)
        return std::nullopt;
    QByteArray document = device.read(maximumBytes + 1);
    if (document.size() > maximumBytes)
        return std::nullopt;
    return document;
}

QString BoundedXmlReader::TooLargeText(qint64 maximumBytes)
{
    return QCoreApplication::translate("BoundedXmlReader", "The document is larger than %1 bytes.").arg(maximumBytes);
}

void BoundedXmlReader::Start(const QByteArray& document)
{
    if (document.size() > maximumBytes)
        raiseError(TooLargeText(maximumBytes));
    else
        StartText(DecodedText(document));
}

void BoundedXmlReader::StartText(const QString& text)
{
    if (DeclaresAnything(text)) {
        raiseError(QCoreApplication::translate(
            "BoundedXmlReader", "The document declares entities or defaults of its own, which are not read."));
        return;
    }
    // Qt reads exactly the text searched, never decoding the bytes again in another way:
    // handed a text, it keeps to UTF-8 whatever the declaration says, and the byte order
    // mark makes it take the text's first bytes for UTF-8 too, where a text starting with
    // a zero character would otherwise read as UTF-16.
    addData(text.startsWith(QChar(ByteOrderMark)) ? text : QChar(ByteOrderMark) + text);
}

/*
 * Lets XML through to the parser only when it keeps within a byte limit and declares nothing of
 * its own. The constructors given a document and Restart lead to Start, which checks the size,
 * then the prolog with a second reader, and only then adds the data. A refusal is raised as the
 * reader's own error, so a caller meets it where it meets malformed XML.
 */
#include "platform/BoundedXmlReader.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

// Whether the document type declaration brings declarations of its own (entities,
// attribute defaults, notations, element types) rather than only naming an outside one,
// which Qt never fetches. Only the prolog is read: a declaration can stand nowhere else,
// and Qt expands nothing before the declaration ends.
template <typename Document>
bool DeclaresAnything(const Document& document)
{
    QXmlStreamReader prolog(document);
    while (!prolog.atEnd()) {
        switch (prolog.readNext()) {
        case QXmlStreamReader::DTD:
            // The text is the whole declaration, so the search starts at 1 to pass over its own
            // "<!". In <!DOCTYPE a [<!ENTITY b "c">]> it finds the inner one at 13; in <!DOCTYPE a
            // SYSTEM "b"> it finds none and gives -1.
            return !prolog.entityDeclarations().isEmpty() || prolog.text().indexOf(QLatin1String("<!"), 1) >= 0;
        case QXmlStreamReader::StartElement:
            return false;
        default:
            break;
        }
    }
    // Reached by an empty document or one malformed before its root element; the main reader then
    // meets the same trouble and reports it.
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
        Start(*document, document->size());
    else
        raiseError(TooLargeText(maximumBytes));
}

BoundedXmlReader::BoundedXmlReader(const QByteArray& document, qint64 maximumBytes)
    : maximumBytes(maximumBytes)
{
    Start(document, document.size());
}

BoundedXmlReader::BoundedXmlReader(const QString& document, qint64 maximumBytes)
    : maximumBytes(maximumBytes)
{
    Start(document, qint64(document.size()) * qint64(sizeof(QChar)));
}

void BoundedXmlReader::Restart(const QByteArray& document)
{
    // Drops the old data and any error raised for it, which would otherwise outlast the new
    // document.
    clear();
    Start(document, document.size());
}

std::optional<QByteArray> BoundedXmlReader::ReadAtMost(QIODevice& device, qint64 maximumBytes)
{
    // A sequential device cannot tell its full size in advance, so only the others are refused
    // before anything is read.
    if (!device.isSequential() && device.size() - device.pos() > maximumBytes)
        return std::nullopt;
    // One byte over the limit tells a document that just fits from a longer one: with a limit of
    // 10, up to 11 bytes are read, and 11 are refused.
    QByteArray document = device.read(maximumBytes + 1);
    if (document.size() > maximumBytes)
        return std::nullopt;
    return document;
}

QString BoundedXmlReader::TooLargeText(qint64 maximumBytes)
{
    return QCoreApplication::translate("BoundedXmlReader", "The document is larger than %1 bytes.").arg(maximumBytes);
}

template <typename Document>
void BoundedXmlReader::Start(const Document& document, qint64 bytes)
{
    if (bytes > maximumBytes)
        raiseError(TooLargeText(maximumBytes));
    else if (DeclaresAnything(document))
        raiseError(QCoreApplication::translate(
            "BoundedXmlReader", "The document declares entities or defaults of its own, which are not read."));
    else
        addData(document);
}

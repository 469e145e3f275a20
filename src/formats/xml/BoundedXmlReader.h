#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <optional>

class QIODevice;

// An XML stream reader for documents from outside the program (files a user or another
// program put on disk, texts kept in the settings, a service's replies) that refuses up
// front what would let parsing run away from the document's size: a document larger than
// the caller's limit, and a document type declaration that declares anything. Qt's reader
// expands declared entities and attribute defaults wherever they are used, so a document
// of a few kilobytes can make gigabytes of text; none of the documents the program reads
// has reason to declare either. A document in bytes is decoded here, as Qt would decode
// it, and the reader is handed the text that was checked. A refused document reads as an
// XML error before its first token, so every caller's existing failure path handles it.
// Past the checks it reads as Qt's reader does. Qt's reader is a private base: its ways to
// take more text (addData, setDevice, clear) stay out of reach, and no caller can pass this
// reader on as a plain QXmlStreamReader, so nothing can feed it a document the checks did
// not see.
class BoundedXmlReader : private QXmlStreamReader
{
public:
    using QXmlStreamReader::TokenType;
    using QXmlStreamReader::atEnd;
    using QXmlStreamReader::attributes;
    using QXmlStreamReader::errorString;
    using QXmlStreamReader::hasError;
    using QXmlStreamReader::isCharacters;
    using QXmlStreamReader::isEndElement;
    using QXmlStreamReader::isStartElement;
    using QXmlStreamReader::isWhitespace;
    using QXmlStreamReader::name;
    using QXmlStreamReader::namespaceUri;
    using QXmlStreamReader::prefix;
    using QXmlStreamReader::raiseError;
    using QXmlStreamReader::readElementText;
    using QXmlStreamReader::readNext;
    using QXmlStreamReader::readNextStartElement;
    using QXmlStreamReader::skipCurrentElement;
    using QXmlStreamReader::text;
    using QXmlStreamReader::tokenType;

    // No document yet: see Restart.
    explicit BoundedXmlReader(qint64 maximumBytes);
    // A document of at most maximumBytes bytes from device, which is read no further than
    // one byte past the limit.
    BoundedXmlReader(QIODevice& device, qint64 maximumBytes);
    BoundedXmlReader(const QByteArray& document, qint64 maximumBytes);
    // A text counts two bytes a character, as it would in UTF-16.
    BoundedXmlReader(const QString& document, qint64 maximumBytes);

    // Forgets the document read so far and starts on this one, under the same limit.
    void Restart(const QByteArray& document);

    // The device's content when it holds at most maximumBytes bytes; nothing otherwise. A
    // file's size is asked first, so a larger file is never read.
    static std::optional<QByteArray> ReadAtMost(QIODevice& device, qint64 maximumBytes);
    // The error a document above maximumBytes reads as, for callers that refuse one before
    // it has arrived whole.
    static QString TooLargeText(qint64 maximumBytes);

private:
    void Start(const QByteArray& document);
    // Refuses a text that declares anything, or hands it to Qt's reader.
    void StartText(const QString& text);

    qint64 maximumBytes;
};

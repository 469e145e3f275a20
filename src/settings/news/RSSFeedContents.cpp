#include "settings/news/RSSFeedContents.h"

#include <QLocale>

#include "formats/xml/BoundedXmlReader.h"

namespace {

// Feeds date their items in the RFC 822 form with English names. Only the UTC form is
// understood; anything else gives a null date, and such an item never counts as new.
QDateTime ParsePublicationDate(const QString& text)
{
    QDateTime date = QLocale::c().toDateTime(text, QStringLiteral("ddd, d MMM yyyy hh:mm:ss +0000"));
    if (date.isValid())
        date.setTimeSpec(Qt::UTC);
    return date;
}

} // namespace

RSSFeedContents RSSFeedContents::Read(const QByteArray& document)
{
    // Character data belongs to the element that started last. The channel's own link is
    // kept, not the items'; a date belongs to the item being collected, so a channel date
    // before the first item becomes that item's date unless it has its own.
    RSSFeedContents contents;
    BoundedXmlReader xml(document, MaximumDocumentBytes);
    QString element;
    bool inChannel = true;
    QDateTime itemDate;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            element = xml.name().toString();
            if (element == QLatin1String("channel"))
                inChannel = true;
            else if (element == QLatin1String("item"))
                inChannel = false;
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("item")) {
                contents.itemDates.append(itemDate);
                itemDate = QDateTime();
            }
            break;
        case QXmlStreamReader::Characters:
            if (xml.isWhitespace())
                break;
            if (element == QLatin1String("link") && inChannel)
                contents.channelLink = xml.text().toString().trimmed();
            else if (element == QLatin1String("pubDate"))
                itemDate = ParsePublicationDate(xml.text().toString().trimmed());
            break;
        default:
            break;
        }
    }
    // A broken or truncated document keeps what was read before the error.
    return contents;
}

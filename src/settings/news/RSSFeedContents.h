#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What the news button needs of the publisher's feed: the items' dates and the channel's
// own link. Reading is a plain function of the document, so it can run away from the GUI
// thread: a feed of many items takes a while, its dates being read one by one.
struct RSSFeedContents
{
    // The publisher's feed is a few kilobytes. A reply above a mebibyte is no feed of
    // ours; it is neither downloaded further nor read.
    static constexpr qint64 MaximumDocumentBytes = 1 << 20;

    // Reads a feed document. Only the channel's link and the items' "pubDate" texts count;
    // a broken document keeps what was read before the break, and a document that is
    // larger than MaximumDocumentBytes or declares anything of its own (see
    // BoundedXmlReader) gives nothing.
    static RSSFeedContents Read(const QByteArray& document);

    // One per item, in document order; null for an item without a readable date.
    QList<QDateTime> itemDates;
    QString channelLink;
};

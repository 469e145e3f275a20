#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "application/NetworkRequestWithTimeout.h"
#include "settings/news/RSSFeedContents.h"
#include "threads/Pending.h"

class QNetworkReply;

// Tells whether the publisher's news feed holds items published since the user last
// opened the news, for the product dialog's news button. The feed is fetched once, when
// the object is made; while it loads, and when it cannot be had, the feed simply counts as
// unread: nothing is shown and nothing is logged. A reply larger than a feed can be
// (RSSFeedContents::MaximumDocumentBytes) is broken off as it arrives and counts as one
// that could not be had. The reply is read on a worker thread, never the GUI thread.
//
// Settings, group "RSSFeed": "Last Message View Time" (UTC; 1 January 1970 when missing)
// and "Allow Network" (true when missing; false means no request is ever sent).
class RSSFeed : public QObject
{
    Q_OBJECT

public:
    // Reads the settings and, when the network is allowed, starts the request; a request
    // that goes timeoutMilliseconds without data is given up.
    explicit RSSFeed(int timeoutMilliseconds = DefaultNetworkTimeoutMilliseconds);
    ~RSSFeed() override;

    // True once the feed has been read when its first item (the newest, by the feed's own
    // order) is dated after the last view.
    bool HasNewMessages() const;
    // The news button's tool tip: how many items are new, or an invitation to look.
    QString GetMessageText() const;
    // Opens link, or the feed's own link when link is empty, in the user's browser; once it
    // is open, records the view. Only http and https addresses are opened: the feed's link
    // comes from outside. The outcome comes with LinkOpened: false, changing nothing, when
    // the address is refused or no browser could show it.
    void OpenLink(const QString& link);

    static const QLatin1String LastMessageViewTimeKey;
    static const QLatin1String AllowNetworkKey;

signals:
    // Once, when the feed has been read.
    void ReadyForInteraction();
    // Once for each OpenLink, when it is known whether the page opened.
    void LinkOpened(bool opened);

private slots:
    void NetworkRead();
    void NetworkFinished();

private:
    // Whether what has arrived, and what the service announces, fits a feed.
    bool ReplyFits() const;
    // The news counts as seen now, from one run to the next.
    void RecordView();
    // Items dated after the last view.
    int CountNewItems() const;
    // Takes what the reading found, once it has ended.
    void TakeContents();

    QNetworkReply* reply = nullptr;
    // A child, so that the requests the feed made (each reply stays the manager's child)
    // can be seen from outside.
    QNetworkAccessManager network{this};
    // Collects the reply while it arrives; handed to the reading when the reply ends.
    QByteArray received;
    Pending<RSSFeedContents> reading;
    bool loaded = false;
    bool networkAllowed = true;
    // One per item, in document order; null for an item without a readable date.
    QList<QDateTime> itemDates;
    QString channelLink;
    QDateTime lastViewTime;
};

#include "settings/news/RSSFeed.h"

#include <QNetworkReply>
#include <QSettings>
#include <QUrl>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "application/WebPage.h"
#include "parameters/PreferenceKeys.h"
#include "threads/StartOnThread.h"
#include "threads/WhenEnded.h"

const QLatin1String RSSFeed::LastMessageViewTimeKey{"Last Message View Time"};
const QLatin1String RSSFeed::AllowNetworkKey{"Allow Network"};

namespace {

QDateTime UnixEpochUtc()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
}

// Qt would otherwise take in the reply as fast as the service sends it, however long the
// GUI thread takes to come and read it.
constexpr qint64 ReplyBufferBytes = 64 * 1024;

} // namespace

RSSFeed::RSSFeed(int timeoutMilliseconds)
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::RssFeedGroup);
    lastViewTime = settings.value(LastMessageViewTimeKey, UnixEpochUtc()).toDateTime().toUTC();
    networkAllowed = settings.value(AllowNetworkKey, true).toBool();
    if (!networkAllowed)
        return;

    reply = network.get(NetworkRequestWithTimeout(QUrl(BaseGraphicsApplication::NewsFeedUrl()), timeoutMilliseconds));
    reply->setReadBufferSize(ReplyBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, &RSSFeed::NetworkRead);
    connect(reply, &QNetworkReply::finished, this, &RSSFeed::NetworkFinished);
}

RSSFeed::~RSSFeed()
{
    // The manager aborts its replies when it goes, after the reader is gone: the reply
    // must not call back into a half-destroyed feed. A reading still under way finishes
    // on its own, and what it read is dropped with it.
    if (reply)
        reply->disconnect(this);
}

bool RSSFeed::ReplyFits() const
{
    return received.size() <= RSSFeedContents::MaximumDocumentBytes
           && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                  <= RSSFeedContents::MaximumDocumentBytes;
}

void RSSFeed::NetworkRead()
{
    if (!reply)
        return;
    received += reply->readAll();
    // Ends the transfer; the reply then finishes as cancelled, like any failed one.
    if (!ReplyFits())
        reply->abort();
}

void RSSFeed::NetworkFinished()
{
    if (!reply)
        return;
    // A reply broken off is closed: there is nothing left to read.
    if (reply->error() == QNetworkReply::NoError) {
        received += reply->readAll();
        if (ReplyFits()) {
            reading = StartOnThread([document = received] { return RSSFeedContents::Read(document); });
            WhenEnded(reading.End(), this, [this] { TakeContents(); });
        }
    }
    // The reply stays a child of the manager, which frees it.
    reply = nullptr;
    received = QByteArray();
}

void RSSFeed::TakeContents()
{
    const RSSFeedContents contents = reading.Take();
    itemDates = contents.itemDates;
    channelLink = contents.channelLink;
    loaded = true;
    emit ReadyForInteraction();
}

bool RSSFeed::HasNewMessages() const
{
    if (!loaded || itemDates.isEmpty())
        return false;
    const QDateTime& newest = itemDates.first();
    return newest.isValid() && lastViewTime < newest;
}

int RSSFeed::CountNewItems() const
{
    int count = 0;
    for (const QDateTime& date : itemDates)
        count += date.isValid() && lastViewTime < date ? 1 : 0;
    return count;
}

QString RSSFeed::GetMessageText() const
{
    if (!HasNewMessages())
        return tr("Click here to see new messages from %1.").arg(BaseGraphicsApplication::PublisherName());
    const int count = CountNewItems();
    return tr("%1 new %2 available. Click to view.")
        .arg(count)
        .arg(count < 2 ? tr("message") : tr("messages"));
}

void RSSFeed::OpenLink(const QString& link)
{
    // The feed's link is outside input: only a web page may reach the browser.
    OpenWebPage(QUrl(link.isEmpty() ? channelLink : link.trimmed(), QUrl::StrictMode), this, [this](bool opened) {
        if (opened)
            RecordView();
        emit LinkOpened(opened);
    });
}

void RSSFeed::RecordView()
{
    lastViewTime = Clock::Current().CurrentDateTime().toUTC();
    QSettings settings;
    settings.beginGroup(PreferenceKeys::RssFeedGroup);
    settings.setValue(LastMessageViewTimeKey, lastViewTime);
    settings.setValue(AllowNetworkKey, networkAllowed);
}

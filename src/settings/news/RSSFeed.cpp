#include "settings/news/RSSFeed.h"

#include <QLocale>
#include <QNetworkReply>
#include <QSettings>
#include <QUrl>
#include <QXmlStreamReader>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "application/WebPage.h"
#include "parameters/PreferenceKeys.h"

const QLatin1String RSSFeed::LastMessageViewTimeKey{"Last Message View Time"};
const QLatin1String RSSFeed::AllowNetworkKey{"Allow Network"};

namespace {

QDateTime UnixEpochUtc()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
}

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

RSSFeed::RSSFeed(int timeoutMilliseconds)
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::RssFeedGroup);
    lastViewTime = settings.value(LastMessageViewTimeKey, UnixEpochUtc()).toDateTime().toUTC();
    networkAllowed = settings.value(AllowNetworkKey, true).toBool();
    if (!networkAllowed)
        return;

    xml = std::make_unique<QXmlStreamReader>();
    reply = network.get(NetworkRequestWithTimeout(QUrl(BaseGraphicsApplication::NewsFeedUrl()), timeoutMilliseconds));
    connect(reply, &QNetworkReply::readyRead, this, &RSSFeed::NetworkRead);
    connect(reply, &QNetworkReply::finished, this, &RSSFeed::NetworkFinished);
}

RSSFeed::~RSSFeed()
{
    // The manager aborts its replies when it goes, after the reader is gone: the reply
    // must not call back into a half-destroyed feed.
    if (reply)
        reply->disconnect(this);
}

void RSSFeed::NetworkRead()
{
    if (reply && xml)
        xml->addData(reply->readAll());
}

void RSSFeed::NetworkFinished()
{
    if (reply && xml && reply->error() == QNetworkReply::NoError) {
        NetworkRead();
        Parse();
        loaded = true;
        emit ReadyForInteraction();
    }
    // The reply stays a child of the manager, which frees it.
    reply = nullptr;
    xml.reset();
}

void RSSFeed::Parse()
{
    // Character data belongs to the element that started last. The channel's own link is
    // kept, not the items'; a date belongs to the item being collected, so a channel date
    // before the first item becomes that item's date unless it has its own.
    QString element;
    bool inChannel = true;
    QDateTime itemDate;
    while (!xml->atEnd()) {
        switch (xml->readNext()) {
        case QXmlStreamReader::StartElement:
            element = xml->name().toString();
            if (element == QLatin1String("channel"))
                inChannel = true;
            else if (element == QLatin1String("item"))
                inChannel = false;
            break;
        case QXmlStreamReader::EndElement:
            if (xml->name() == QLatin1String("item")) {
                itemDates.append(itemDate);
                itemDate = QDateTime();
            }
            break;
        case QXmlStreamReader::Characters:
            if (xml->isWhitespace())
                break;
            if (element == QLatin1String("link") && inChannel)
                channelLink = xml->text().toString().trimmed();
            else if (element == QLatin1String("pubDate"))
                itemDate = ParsePublicationDate(xml->text().toString().trimmed());
            break;
        default:
            break;
        }
    }
    // A broken or truncated document keeps what was read before the error.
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

// The news feed and the message check both keep a "Last Message View Time", in different
// time bases (UTC against local time) and for different services. Each must read and
// write only its own group.

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>

#include "settings/messages/TidewellWidget.h"
#include "settings/news/RSSFeed.h"
#include "support/FakeHttpServer.h"
#include "support/ManualClock.h"
#include "support/OpenNewsLink.h"
#include "support/QtPrinters.h"
#include "support/RecordingUrlHandler.h"
#include "support/SettingsSandbox.h"

namespace {

// Noon on 12 January is three days before the fixture's clock, so an item's date and a freshly
// recorded view time can't be mistaken for each other.
const QDateTime ItemDate(QDate(2026, 1, 12), QTime(12, 0), Qt::UTC);

class LastMessageViewTimesTest : public ::testing::Test
{
protected:
    // The addresses and the route must stand before a test builds an RSSFeed, since its
    // constructor already sends the request.
    LastMessageViewTimesTest()
    {
        sandbox.Set(QStringLiteral("Product/News Feed Base"), server.Address(QStringLiteral("/feeds/")));
        sandbox.Set(QStringLiteral("Product/Message Service Base"), server.Address());
        server.Route(QStringLiteral("/feeds/caskel/Ombrel"),
                     {200,
                      "<rss><channel><link>https://caskel.example/news</link><item><pubDate>"
                          + QLocale::c().toString(ItemDate, "ddd, d MMM yyyy hh:mm:ss +0000").toLatin1()
                          + "</pubDate></item></channel></rss>",
                      {},
                      false});
    }

    std::unique_ptr<RSSFeed> LoadedFeed()
    {
        // The spy may be attached after construction because the reply is handled only once the
        // event loop runs, which happens inside the wait below.
        auto feed = std::make_unique<RSSFeed>();
        QSignalSpy ready(feed.get(), &RSSFeed::ReadyForInteraction);
        EXPECT_TRUE(ready.wait(10000));
        return feed;
    }

    static QString PageDate(const TidewellWidget& widget)
    {
        return QUrlQuery(QUrl(widget.GetMessagesPageUrl())).queryItemValue(QStringLiteral("date"));
    }

    SettingsSandbox sandbox;
    FakeHttpServer server;
    ManualClock clock{QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC)};
    RecordingUrlHandler browser;
};

TEST_F(LastMessageViewTimesTest, TheFeedIgnoresTheMessageChecksViewTime)
{
    // This view time is two days later than the feed's one item. If the feed read this key, the
    // item would count as seen and HasNewMessages would be false.
    sandbox.Set(QStringLiteral("Tidewell/Last Message View Time"), ItemDate.addDays(2).toLocalTime());
    const auto feed = LoadedFeed();
    EXPECT_TRUE(feed->HasNewMessages());

    ASSERT_TRUE(OpenNewsLink(*feed, QString()));
    // QDateTime compares moments, so the local time stored above equals this UTC value unless
    // opening the news has overwritten it.
    EXPECT_EQ(QSettings().value("Tidewell/Last Message View Time").toDateTime(), ItemDate.addDays(2));
}

TEST_F(LastMessageViewTimesTest, TheMessageCheckIgnoresTheFeedsViewTime)
{
    sandbox.Set(QStringLiteral("RSSFeed/Last Message View Time"), ItemDate);
    {
        TidewellWidget widget;
        // A date of 0 means that no view is stored for this service, although the feed's group
        // holds one.
        EXPECT_EQ(PageDate(widget), "0");
        widget.OpenTidewellWebPage(QString());
    }
    QSettings settings;
    EXPECT_EQ(settings.value("RSSFeed/Last Message View Time").toDateTime(), ItemDate);
    // Opening the page records the clock's 15 January here, while the feed's group still holds 12
    // January.
    EXPECT_EQ(settings.value("Tidewell/Last Message View Time").toDateTime(), clock.CurrentDateTime());
}

} // namespace

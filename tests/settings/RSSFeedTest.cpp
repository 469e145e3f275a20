#include "settings/news/RSSFeed.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/AddressSpaceLimit.h"
#include "support/CaseName.h"
#include "support/DesktopHelperStandIns.h"
#include "support/FakeHttpServer.h"
#include "support/ManualClock.h"
#include "support/OpenNewsLink.h"
#include "support/QtPrinters.h"
#include "support/RecordingUrlHandler.h"
#include "support/RepeatedDocument.h"
#include "support/RunawayTimeLimit.h"
#include "support/SettingsSandbox.h"
#include "threads/StartOnThread.h"

namespace {

const QString FeedPath = QStringLiteral("/feeds/caskel/Ombrel");
const char* const NoNewsText = "Click here to see new messages from Caskel.";

QDateTime Utc(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, 0), Qt::UTC);
}

// A feed date as feeds write it, for a day of January 2026.
QByteArray PubDate(int day)
{
    return QLocale::c().toString(Utc(day), QStringLiteral("ddd, d MMM yyyy hh:mm:ss +0000")).toLatin1();
}

QByteArray Item(const QByteArray& pubDate)
{
    QByteArray item = "<item><title>News</title><link>https://caskel.example/item</link>";
    if (!pubDate.isEmpty())
        item += "<pubDate>" + pubDate + "</pubDate>";
    return item + "</item>\n";
}

QByteArray Feed(const QList<QByteArray>& pubDates, const QByteArray& channelExtra = QByteArray())
{
    QByteArray items;
    for (const QByteArray& date : pubDates)
        items += Item(date);
    return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel>\n<title>Caskel</title>\n"
           "<link>https://caskel.example/news</link>\n"
           + channelExtra + items + "</channel></rss>\n";
}

// Every request the feed has made: the manager keeps each reply as its child until it goes.
QList<QNetworkReply*> Requests(const RSSFeed& feed)
{
    return feed.findChildren<QNetworkReply*>();
}

// Waits until each request the feed made has ended and been handled, and any reading of a
// reply on its thread has been reported: what has not come by then never will.
bool AllRepliesHandled(const RSSFeed& feed)
{
    const bool ended = QTest::qWaitFor(
        [&feed] {
            for (const QNetworkReply* reply : Requests(feed))
                if (!reply->isFinished())
                    return false;
            return true;
        },
        10000);
    const bool read = QTest::qWaitFor([] { return RunningOnThreads() == 0; }, 10000);
    QCoreApplication::processEvents();
    return ended && read;
}

class RSSFeedTest : public ::testing::Test
{
protected:
    RSSFeedTest()
    {
        sandbox.Set(QStringLiteral("Product/News Feed Base"), server.Address(QStringLiteral("/feeds/")));
    }

    void Serve(const FakeHttpServer::Reply& reply) { server.Route(FeedPath, reply); }
    void ServeFeed(const QByteArray& body) { Serve({200, body, {}, false}); }
    void SetLastView(const QDateTime& time) { sandbox.Set(QStringLiteral("RSSFeed/Last Message View Time"), time); }

    // Forgets what an earlier case stored about the news.
    void ForgetViews() { QSettings().remove(QStringLiteral("RSSFeed")); }

    // A feed object whose one request has reached the server.
    std::unique_ptr<RSSFeed> StartFeed(int timeoutMilliseconds = DefaultNetworkTimeoutMilliseconds)
    {
        server.requests.clear();
        auto feed = std::make_unique<RSSFeed>(timeoutMilliseconds);
        ready = std::make_unique<QSignalSpy>(feed.get(), &RSSFeed::ReadyForInteraction);
        EXPECT_TRUE(server.WaitForRequests(1));
        return feed;
    }

    // A feed object once its reply has been read.
    std::unique_ptr<RSSFeed> LoadedFeed()
    {
        auto feed = StartFeed();
        if (ready->isEmpty())
            ready->wait(10000);
        return feed;
    }

    SettingsSandbox sandbox;
    FakeHttpServer server;
    ManualClock clock{Utc(15)};
    std::unique_ptr<QSignalSpy> ready;
};

struct NewsCase
{
    const char* name;
    QList<QByteArray> pubDates;
    QByteArray channelExtra;
    // Invalid: no view stored yet.
    QDateTime lastView;
    bool hasNews;
    const char* text;
};

TEST_F(RSSFeedTest, CountsItemsPublishedSinceTheLastView)
{
    const NewsCase cases[] = {
        {"first run counts every dated item", {PubDate(12), PubDate(10), PubDate(3)}, {}, {}, true,
         "3 new messages available. Click to view."},
        {"one item since the view", {PubDate(12), PubDate(10), PubDate(3)}, {}, Utc(11), true,
         "1 new message available. Click to view."},
        {"the first item decides, even when a later one is newer", {PubDate(3), PubDate(12)}, {}, Utc(5), false,
         NoNewsText},
        {"a date in a zone name never counts", {"Mon, 12 Jan 2026 12:00:00 GMT", PubDate(10)}, {}, Utc(1), false,
         NoNewsText},
        {"an item without a date after the first keeps none", {PubDate(12), QByteArray()}, {}, {}, true,
         "1 new message available. Click to view."},
        {"the channel's date before the first item becomes its date", {QByteArray(), PubDate(3)},
         "<pubDate>" + PubDate(12) + "</pubDate>\n", Utc(5), true, "1 new message available. Click to view."},
        {"a feed without items", {}, {}, {}, false, NoNewsText},
    };
    for (const NewsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetViews();
        if (c.lastView.isValid())
            SetLastView(c.lastView);
        ServeFeed(Feed(c.pubDates, c.channelExtra));

        const auto feed = LoadedFeed();
        EXPECT_EQ(ready->count(), 1);
        EXPECT_EQ(feed->HasNewMessages(), c.hasNews);
        EXPECT_EQ(feed->GetMessageText(), QString::fromLatin1(c.text));
    }
}

TEST_F(RSSFeedTest, AsksForTheProductsFeedOnce)
{
    ServeFeed(Feed({PubDate(12)}));
    const auto feed = LoadedFeed();
    EXPECT_EQ(Requests(*feed).size(), 1);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().method, "GET");
    EXPECT_EQ(server.requests.first().target, "/feeds/caskel/Ombrel?format=xml");
}

TEST_F(RSSFeedTest, OpeningTheNewsRecordsTheViewInItsOwnGroup)
{
    RecordingUrlHandler browser;
    ServeFeed(Feed({PubDate(12), PubDate(10)}));
    const auto feed = LoadedFeed();
    ASSERT_TRUE(feed->HasNewMessages());

    // An empty link stands for the feed's own page.
    EXPECT_TRUE(OpenNewsLink(*feed, QString()));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl("https://caskel.example/news"));
    EXPECT_FALSE(feed->HasNewMessages());
    EXPECT_EQ(feed->GetMessageText(), QString::fromLatin1(NoNewsText));

    QSettings settings;
    EXPECT_EQ(settings.value("RSSFeed/Last Message View Time").toDateTime(), clock.CurrentDateTime());
    EXPECT_EQ(settings.value("RSSFeed/Allow Network"), QVariant(true));

    EXPECT_TRUE(OpenNewsLink(*feed, QStringLiteral("https://www.caskel.example/ombrel/news")));
    EXPECT_EQ(browser.opened.last(), QUrl("https://www.caskel.example/ombrel/news"));
}

TEST_F(RSSFeedTest, OnlyWebPagesAreOpened)
{
    struct LinkCase
    {
        const char* name;
        QByteArray channelLink;
        const char* argument;
    };
    const LinkCase cases[] = {
        {"script from the feed", "javascript:alert(1)", ""},
        {"local file from the feed", "file:///etc/passwd", ""},
        {"other program from the feed", "ftp://caskel.example/", ""},
        {"web scheme without a host", "https:news", ""},
        {"no link at all", "", ""},
        {"script passed in", "https://caskel.example/news", "javascript:alert(1)"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetViews();
        RecordingUrlHandler browser;
        QByteArray feedText = Feed({PubDate(12)});
        feedText.replace("https://caskel.example/news", c.channelLink);
        ServeFeed(feedText);
        const auto feed = LoadedFeed();

        EXPECT_FALSE(OpenNewsLink(*feed, QString::fromLatin1(c.argument)));
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_TRUE(feed->HasNewMessages());
        EXPECT_FALSE(QSettings().contains("RSSFeed/Last Message View Time"));
    }
}

TEST_F(RSSFeedTest, ABrowserThatDoesNotStartChangesNothing)
{
    RecordingUrlHandler noBrowser(false);
    ServeFeed(Feed({PubDate(12)}));
    const auto feed = LoadedFeed();
    EXPECT_FALSE(OpenNewsLink(*feed, QString()));
    EXPECT_TRUE(feed->HasNewMessages());
    EXPECT_TRUE(QSettings().allKeys().filter("RSSFeed").isEmpty());
}

// xdg-open starts even where no browser is installed; its end says whether the page opened.
TEST_F(RSSFeedTest, TheViewIsRecordedOnlyWhenTheDesktopsOpenerSucceeds)
{
    ServeFeed(Feed({PubDate(12)}));
    const auto feed = LoadedFeed();
    FakeXdgOpen opener;
    for (const int failure : {3, 4, FakeProgramOnPath::ExitBySignal}) {
        SCOPED_TRACE(failure);
        opener.SetExitCode(failure);
        EXPECT_FALSE(OpenNewsLink(*feed, QString()));
        EXPECT_EQ(opener.Arguments(), QStringList{"https://caskel.example/news"});
        EXPECT_TRUE(feed->HasNewMessages());
        EXPECT_TRUE(QSettings().allKeys().filter("RSSFeed").isEmpty());
    }
    opener.SetExitCode(0);
    EXPECT_TRUE(OpenNewsLink(*feed, QString()));
    EXPECT_FALSE(feed->HasNewMessages());
    EXPECT_EQ(QSettings().value("RSSFeed/Last Message View Time").toDateTime(), clock.CurrentDateTime());
}

TEST_F(RSSFeedTest, AFeedThatIsNotXmlCountsAsReadAndEmpty)
{
    // A feed that declares entities is refused before its first item.
    const QByteArray declaring = Feed({"&d;"}).replace(
        "<rss", "<!DOCTYPE rss [<!ENTITY d \"" + PubDate(12) + "\">]>\n<rss");
    const QByteArray bodies[] = {QByteArray(), "this is no feed <<<", "<html><body>Sorry</body></html>", declaring};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.constData());
        ServeFeed(body);
        const auto feed = LoadedFeed();
        EXPECT_EQ(ready->count(), 1);
        EXPECT_FALSE(feed->HasNewMessages());
        EXPECT_EQ(feed->GetMessageText(), QString::fromLatin1(NoNewsText));
    }
}

TEST_F(RSSFeedTest, ABrokenFeedKeepsTheItemsBeforeTheBreak)
{
    QByteArray truncated = Feed({PubDate(12), PubDate(10)});
    truncated.truncate(truncated.indexOf("</item>") + 7);
    truncated += "<item><pubDate>&broken;";
    ServeFeed(truncated);
    const auto feed = LoadedFeed();
    EXPECT_EQ(ready->count(), 1);
    EXPECT_TRUE(feed->HasNewMessages());
    EXPECT_EQ(feed->GetMessageText(), "1 new message available. Click to view.");
}

// A reply larger than any feed: the transfer is broken off soon after the limit, whether
// or not the service announced the length, and the feed stays unread. Each ends within a
// small address space and long before the whole reply could have been sent.
struct OversizedReply
{
    std::string name;
    RepeatedDocument body;
    bool announced;
};

std::vector<OversizedReply> OversizedReplies()
{
    constexpr qint64 Megabytes500 = 500'000'000;
    const QByteArray feedStart = Feed({}).replace("</channel></rss>\n", "");
    const QByteArray item = Item(PubDate(12));
    const RepeatedDocument oneElement{feedStart + "<description>", QByteArray(64 * 1024, 'x'),
                                      Megabytes500 / (64 * 1024), "</description>" + item + "</channel></rss>\n"};
    const RepeatedDocument smallItems{feedStart, item, Megabytes500 / item.size(), "</channel></rss>\n"};
    const QByteArray whole = Feed({PubDate(12)});
    return {
        {"OneElementOf500MB", oneElement, true},
        {"OneElementOf500MBOfUnannouncedLength", oneElement, false},
        {"SmallItemsOf500MB", smallItems, true},
        {"SmallItemsOf500MBOfUnannouncedLength", smallItems, false},
        {"AWholeFeedOneByteTooLong", {whole, " ", RSSFeedContents::MaximumDocumentBytes + 1 - whole.size(), {}}, false},
    };
}

class RSSFeedOversizedTest : public RSSFeedTest, public ::testing::WithParamInterface<OversizedReply>
{
};

TEST_P(RSSFeedOversizedTest, IsBrokenOffAndLeftUnread)
{
    server.RouteStreamed(FeedPath, GetParam().body, GetParam().announced);
    {
        const RunawayTimeLimit time("fetching " + GetParam().name, std::chrono::seconds(120));
        const AddressSpaceLimit memory(256 << 20);
        const auto feed = StartFeed();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.streamedBytes.isEmpty(); }, 60'000));
        // A reader that took the whole reply would say so now.
        ready->wait(500);
        EXPECT_TRUE(ready->isEmpty());
        EXPECT_FALSE(feed->HasNewMessages());
        EXPECT_EQ(feed->GetMessageText(), QString::fromLatin1(NoNewsText));
    }
    EXPECT_LT(server.streamedBytes.first(), 64 << 20);
}

INSTANTIATE_TEST_SUITE_P(RSSFeed, RSSFeedOversizedTest, ::testing::ValuesIn(OversizedReplies()), CaseName());

// Many items are read, away from the window, however long their dates take.
TEST_F(RSSFeedTest, AFeedOfManySmallItemsIsReadWhole)
{
    const QByteArray item = Item(PubDate(12));
    const int count = int((RSSFeedContents::MaximumDocumentBytes - 1000) / item.size());
    QList<QByteArray> dates;
    for (int i = 0; i < count; ++i)
        dates << PubDate(12);
    ServeFeed(Feed(dates));
    const auto feed = StartFeed();
    if (ready->isEmpty())
        ready->wait(30'000);
    ASSERT_EQ(ready->count(), 1);
    EXPECT_TRUE(feed->HasNewMessages());
    EXPECT_EQ(feed->GetMessageText(), QString("%1 new messages available. Click to view.").arg(count));
}

// Qt expands a compressed reply as it arrives, before the feed can count it: a megabyte
// could become a gigabyte. The feed asks for the reply as it is, and one compressed anyway
// is never expanded.
TEST_F(RSSFeedTest, ACompressedReplyIsNeverExpanded)
{
    const QByteArray feed = Feed({PubDate(12)});
    // qCompress puts the length before the zlib stream that "deflate" names.
    Serve({200, qCompress(feed).mid(4), {{"Content-Encoding", "deflate"}}, false});
    const auto loaded = LoadedFeed();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests.first().headers.contains({"accept-encoding", "identity"}));
    EXPECT_FALSE(loaded->HasNewMessages());
    EXPECT_EQ(loaded->GetMessageText(), QString::fromLatin1(NoNewsText));
}

TEST_F(RSSFeedTest, AFailedRequestLeavesTheFeedUnread)
{
    struct FailureCase
    {
        const char* name;
        FakeHttpServer::Reply reply;
    };
    const FailureCase cases[] = {
        {"not found", {404, Feed({PubDate(12)}), {}, false}},
        {"server error", {500, Feed({PubDate(12)}), {}, false}},
        {"never answers", {200, {}, {}, true}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.reply);
        const auto feed = StartFeed(100);
        // Past the timeout of a silent service.
        ASSERT_TRUE(AllRepliesHandled(*feed));
        EXPECT_EQ(ready->count(), 0);
        EXPECT_FALSE(feed->HasNewMessages());
        EXPECT_EQ(feed->GetMessageText(), QString::fromLatin1(NoNewsText));
    }
}

// The feed is made on the GUI thread: it must return with its request still on the way,
// never wait for the answer (a silent service would hold the window until the timeout).
TEST_F(RSSFeedTest, ASilentServiceNeverHoldsUpTheWindow)
{
    Serve({200, {}, {}, true});
    auto feed = std::make_unique<RSSFeed>();
    const QList<QNetworkReply*> pending = Requests(*feed);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_FALSE(pending.first()->isFinished());
    ASSERT_TRUE(server.WaitForRequests(1));
    // Going away while the request still waits must not call back into the dead object:
    // the request goes with the feed, and nothing it had posted runs after.
    const QPointer<QNetworkReply> request = pending.first();
    feed.reset();
    EXPECT_TRUE(request.isNull());
    QCoreApplication::processEvents();
}

TEST_F(RSSFeedTest, WithoutNetworkPermissionNoRequestIsSent)
{
    sandbox.Set(QStringLiteral("RSSFeed/Allow Network"), false);
    ServeFeed(Feed({PubDate(12)}));
    RSSFeed feed;
    QSignalSpy readySpy(&feed, &RSSFeed::ReadyForInteraction);
    EXPECT_TRUE(Requests(feed).isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(readySpy.count(), 0);
    EXPECT_FALSE(feed.HasNewMessages());
    EXPECT_EQ(feed.GetMessageText(), QString::fromLatin1(NoNewsText));
}

} // namespace

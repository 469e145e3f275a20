/*
 * Runs the widget's message check against a local HTTP server, with a clock the tests control. The
 * state lies in the settings under "Tidewell/": the frequency, the times of the last check and the
 * last visit, and the last count. From these CheckForMessages decides whether to send a request,
 * and the widget is visible while a positive count is newer than the last visit. Tests store
 * settings before they build a widget and mostly read them back after it is destroyed, so they
 * hold whether it saves at once or at its end.
 */
#include "settings/messages/TidewellWidget.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "support/AddressSpaceLimit.h"
#include "support/FakeHttpServer.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"
#include "support/RecordingUrlHandler.h"
#include "support/RunawayTimeLimit.h"
#include "support/SettingsSandbox.h"

namespace {

constexpr qint64 Day = 86400;
const QString CheckPath = QStringLiteral("/brevanemessaging/CheckMessages.aspx");

class TidewellWidgetTest : public ::testing::Test
{
protected:
    TidewellWidgetTest()
    {
        // Points the widget at the fake server. This has to be stored before a test builds its
        // widget, and the default answer of 3 messages serves the tests that set none.
        sandbox.Set(QStringLiteral("Product/Message Service Base"), server.Address());
        Answer("<MessageCount>3</MessageCount>");
    }

    void Answer(const QByteArray& body, int status = 200) { server.Route(CheckPath, {status, body, {}, false}); }
    void Store(const char* key, const QVariant& value) { sandbox.Set(QStringLiteral("Tidewell/") + key, value); }
    QVariant Stored(const char* key) const { return QSettings().value(QStringLiteral("Tidewell/") + key); }
    QDateTime Now() { return clock.CurrentDateTime(); }
    // Negative days lie in the past. The product is cut to whole seconds, so 0.5 gives 43200.
    QDateTime DaysFromNow(double days) { return Now().addSecs(qint64(days * Day)); }

    std::unique_ptr<TidewellWidget> MakeWidget(int timeoutMilliseconds = DefaultNetworkTimeoutMilliseconds)
    {
        // The spy keeps signal arguments as QVariants, so the pointer type is registered before
        // the spy is made.
        qRegisterMetaType<QNetworkReply*>();
        auto widget = std::make_unique<TidewellWidget>(timeoutMilliseconds);
        // Made before the test can start a check, so that no answer is missed. It replaces the spy
        // of the previous widget, so only the widget built last can be waited for.
        answered = std::make_unique<QSignalSpy>(widget->findChild<QNetworkAccessManager*>(),
                                                &QNetworkAccessManager::finished);
        return widget;
    }

    // Two messages answered within the week, after the last visit of the message page 20
    // days ago, so a check only shows them. Returns the time of that visit.
    QDateTime StoreUnseenAnswer()
    {
        const QDateTime lastView = DaysFromNow(-20);
        Store("Last Message View Time", lastView);
        Store("Last Message Check Time", DaysFromNow(-3));
        Store("Last New Message Count", 2);
        return lastView;
    }

    // Whether the last check left a request on its way to the service.
    static bool RequestSent(const TidewellWidget& widget)
    {
        // A pending reply is a child of the network manager, which is a child of the widget, and
        // findChildren searches all levels. Ask right after the check: a reply that has been
        // handled is gone.
        return !widget.findChildren<QNetworkReply*>().isEmpty();
    }

    // Runs a check and, when it asked the service, waits for the answer to be handled.
    void CheckAndWait(TidewellWidget& widget)
    {
        widget.CheckForMessages();
        if (RequestSent(widget)) {
            // The wait runs the event loop, without which no answer would arrive. A failed ASSERT
            // leaves only this helper; the calling test goes on.
            ASSERT_TRUE(answered->wait(10000));
        }
    }

    // Members are destroyed in reverse order, so the settings sandbox outlasts the server, the
    // clock and the dialogs.
    SettingsSandbox sandbox;
    FakeHttpServer server;
    ManualClock clock;
    RecordingDialogService dialogs;
    // Null until MakeWidget has run, so CheckAndWait needs a widget that came from there.
    std::unique_ptr<QSignalSpy> answered;
};

TEST_F(TidewellWidgetTest, AsksOnlyOnceTheChosenIntervalHasPassed)
{
    struct IntervalCase
    {
        const char* name;
        int frequency;
        qint64 secondsSinceCheck;
        bool asks;
    };
    // The interval has to be exceeded, not just reached: with daily checks 86400 seconds do not
    // ask and 86401 do. Numbers outside 0 to 4 count as daily, tried on both sides of the range.
    const IntervalCase cases[] = {
        {"daily, exactly a day", 0, Day, false},
        {"daily, a day and a second", 0, Day + 1, true},
        {"weekly, exactly a week", 1, 7 * Day, false},
        {"weekly, a week and a second", 1, 7 * Day + 1, true},
        {"monthly, exactly 30 days", 2, 30 * Day, false},
        {"monthly, 30 days and a second", 2, 30 * Day + 1, true},
        {"every 6 months, exactly 180 days", 3, 180 * Day, false},
        {"every 6 months, 180 days and a second", 3, 180 * Day + 1, true},
        {"never, after ten years", 4, 3650 * Day, false},
        {"unknown choice checks daily", 9, Day + 1, true},
        {"unknown choice, within the day", -1, Day, false},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store("Message Check Frequency", c.frequency);
        Store("Last Message Check Time", Now().addSecs(-c.secondsSinceCheck));
        // Built without MakeWidget, as only the sending matters here; the widget goes out of scope
        // without waiting for the answer.
        TidewellWidget widget;
        widget.CheckForMessages();
        EXPECT_EQ(RequestSent(widget), c.asks);
    }
}

TEST_F(TidewellWidgetTest, FirstRunAsksAtOnceAndRemembersTheAnswer)
{
    {
        auto widget = MakeWidget();
        EXPECT_TRUE(widget->isHidden());
        CheckAndWait(*widget);
        ASSERT_EQ(server.requests.size(), 1);
        const QUrl asked = server.requests.first().Url();
        EXPECT_EQ(asked.path(), CheckPath);
        const QUrlQuery query(asked);
        EXPECT_EQ(query.queryItemValue("version"), "1.0");
        // Nothing is stored yet, so there was no visit of the page and the date is sent as 0.
        EXPECT_EQ(query.queryItemValue("date"), "0");
        EXPECT_EQ(query.queryItemValue("35"), "0.0.0");
        EXPECT_FALSE(widget->isHidden());
    }
    EXPECT_EQ(Stored("Last New Message Count"), QVariant(3));
    EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), Now());
    // The preferences are the preferences dialog's to write.
    EXPECT_FALSE(QSettings().contains("Tidewell/Message Check Frequency"));

    // The next run within the interval does not ask, but still shows the unseen messages.
    auto next = MakeWidget();
    // The clock has not moved since the first widget's check, so this one has only the stored
    // count and times to go by.
    next->CheckForMessages();
    EXPECT_FALSE(RequestSent(*next));
    EXPECT_FALSE(next->isHidden());
}

TEST_F(TidewellWidgetTest, OnlyACountBetweenBothMarkersIsTaken)
{
    struct ReplyCase
    {
        const char* name;
        int status;
        QByteArray body;
        bool shown;
        int storedCount;
        bool checkTimeMoves;
    };
    // Two outcomes are told apart. A reply that is taken moves the check time and stores its
    // count, 0 if no number stands between the markers; one that is refused leaves the 5 and the
    // old time. The body with the zero byte is given its length, 1 + 14 + 1 + 15 and the closing
    // zero making 32, since otherwise it would end at its first byte.
    const ReplyCase cases[] = {
        {"a count", 200, "<html><MessageCount>\n 2 \n</MessageCount></html>", true, 2, true},
        {"no messages", 200, "<MessageCount>0</MessageCount>", false, 0, true},
        {"no number", 200, "<MessageCount>many</MessageCount>", false, 0, true},
        {"no closing marker", 200, "<MessageCount>3", false, 5, false},
        {"closing marker first", 200, "</MessageCount><MessageCount>3", false, 0, true},
        {"markers after a zero byte", 200, QByteArray("\0<MessageCount>3</MessageCount>", 32), false, 5, false},
        {"markers in another case", 200, "<messagecount>3</messagecount>", false, 5, false},
        {"not found", 404, "<MessageCount>3</MessageCount>", false, 5, false},
        {"server error", 500, "<MessageCount>3</MessageCount>", false, 5, false},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten days exceed the interval that applies when no frequency is stored, so every case
        // asks.
        const QDateTime lastCheck = DaysFromNow(-10);
        Store("Last Message Check Time", lastCheck);
        // The visit is later than the last check, so the stored 5 count as seen and a refused
        // reply leaves the widget hidden. An accepted count moves the check time past the visit
        // and shows it.
        Store("Last Message View Time", DaysFromNow(-5));
        Store("Last New Message Count", 5);
        Answer(c.body, c.status);
        {
            auto widget = MakeWidget();
            CheckAndWait(*widget);
            EXPECT_EQ(!widget->isHidden(), c.shown);
        }
        EXPECT_EQ(Stored("Last New Message Count"), QVariant(c.storedCount));
        EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), c.checkTimeMoves ? Now() : lastCheck);
    }
}

TEST_F(TidewellWidgetTest, ASilentServiceChangesNothingAndNeverHoldsUpTheWindow)
{
    // The last field makes the server keep the request without ever answering.
    server.Route(CheckPath, {200, {}, {}, true});
    const QDateTime lastCheck = DaysFromNow(-10);
    Store("Last Message Check Time", lastCheck);
    {
        // A timeout of 100 milliseconds, far below the 10 seconds the test is ready to wait.
        auto widget = MakeWidget(100);
        // The reply goes once handled: its outcome is taken as it ends.
        std::optional<QNetworkReply::NetworkError> outcome;
        QObject::connect(widget->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished,
                         [&outcome](QNetworkReply* reply) { outcome = reply->error(); });
        widget->CheckForMessages();
        // The widget gives up once its time is over, whether the request has reached the
        // service by then or is still on its way (a busy machine), and perhaps before this
        // test begins to wait: the outcome is looked for, never waited for as the next signal.
        ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000));
        EXPECT_EQ(*outcome, QNetworkReply::OperationCanceledError);
        EXPECT_TRUE(widget->isHidden());
    }
    EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), lastCheck);
}

// The answer is one short element: a reply larger than any answer is broken off soon
// after the limit, whether or not the service announced its length, and counts as no answer.
TEST_F(TidewellWidgetTest, AReplyLargerThanAnyAnswerIsBrokenOffAndChangesNothing)
{
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "length unannounced");
        // 8000 blocks of 64 KiB come to 500 MiB. A valid count stands at the very start, so a
        // widget that used what it had received before breaking off would store 3 instead of
        // keeping 0.
        server.RouteStreamed(CheckPath, {"<MessageCount>3</MessageCount>", QByteArray(64 * 1024, ' '), 8'000, {}},
                             announced);
        // Emptied so that the first entry read below belongs to this round.
        server.streamedBytes.clear();
        const QDateTime lastCheck = DaysFromNow(-10);
        Store("Last Message Check Time", lastCheck);
        Store("Last New Message Count", 0);
        {
            const RunawayTimeLimit time("checking with a reply of 500 MB", std::chrono::seconds(120));
            // 256 MiB is about half of the reply, so holding all of it in memory would fail.
            const AddressSpaceLimit memory(256 << 20);
            auto widget = MakeWidget();
            widget->CheckForMessages();
            ASSERT_TRUE(answered->wait(60'000));
            // The spy holds a pointer to the reply and not a copy, so the error is read at once,
            // before the event loop runs again.
            EXPECT_EQ(answered->first().first().value<QNetworkReply*>()->error(),
                      QNetworkReply::OperationCanceledError);
            EXPECT_TRUE(widget->isHidden());
        }
        EXPECT_EQ(Stored("Last New Message Count"), QVariant(0));
        EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), lastCheck);
        // The server may note the end of the stream later than the widget gives up, so the entry
        // is waited for. The bound of 64 MiB is about an eighth of the whole reply and leaves room
        // for what the sockets had buffered.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !server.streamedBytes.isEmpty(); }, 60'000));
        EXPECT_LT(server.streamedBytes.first(), 64 << 20);
    }
}

TEST_F(TidewellWidgetTest, NeverAsksButStillShowsAnUnseenAnswer)
{
    struct NeverCase
    {
        const char* name;
        int storedCount;
        double viewDaysFromNow;
        bool shown;
    };
    // The last check was 10 days ago. A visit 20 days ago came before it, so 2 messages are
    // unseen; a visit 5 days ago came after it, so they are seen. A count of 0 shows nothing
    // either way.
    const NeverCase cases[] = {
        {"messages answered after the last visit", 2, -20, true},
        {"messages already seen", 2, -5, false},
        {"no messages", 0, -20, false},
    };
    for (const NeverCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store("Message Check Frequency", 4);
        Store("Last Message Check Time", DaysFromNow(-10));
        Store("Last Message View Time", DaysFromNow(c.viewDaysFromNow));
        Store("Last New Message Count", c.storedCount);
        TidewellWidget widget;
        widget.CheckForMessages();
        EXPECT_FALSE(RequestSent(widget));
        EXPECT_EQ(!widget.isHidden(), c.shown);
    }
}

TEST_F(TidewellWidgetTest, TheQuestionComesFirstWhenAskedFor)
{
    Store("Prompt Before Connecting", true);
    {
        // One answer for the one question expected; the second check below has to get by without
        // asking.
        dialogs.answers = {QMessageBox::No};
        TidewellWidget widget;
        widget.CheckForMessages();
        EXPECT_FALSE(RequestSent(widget));
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.titles.first(), "Ombrel");
        EXPECT_TRUE(dialogs.questions.first().startsWith("Would you like to check for new Tidewell messages"));

        // Declined: the next check within the interval neither asks nor connects.
        widget.CheckForMessages();
        EXPECT_EQ(dialogs.questions.size(), 1);
        EXPECT_FALSE(RequestSent(widget));
    }
    EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), Now());

    // Eight days make a check due again. The first widget is gone by now and cannot write over
    // this value.
    Store("Last Message Check Time", DaysFromNow(-8));
    dialogs.answers = {QMessageBox::Yes};
    TidewellWidget widget;
    widget.CheckForMessages();
    // The list still holds the question that was declined, so two in all means one new question.
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_TRUE(RequestSent(widget));
}

TEST_F(TidewellWidgetTest, AClockSetBackNeverBlocksTheCheck)
{
    // Taken as they stand, these times would stop the check for 30 days and more, as the time
    // passed would be negative, and would make a new answer count as already seen.
    Store("Last Message Check Time", DaysFromNow(30));
    Store("Last Message View Time", DaysFromNow(30));
    auto widget = MakeWidget();
    CheckAndWait(*widget);
    ASSERT_EQ(server.requests.size(), 1);
    // The view time in the future went back to the start of 1970.
    EXPECT_EQ(QUrlQuery(server.requests.first().Url()).queryItemValue("date"), "0");
    EXPECT_FALSE(widget->isHidden());
}

TEST_F(TidewellWidgetTest, OpeningTheMessagePageCountsTheMessagesAsSeen)
{
    RecordingUrlHandler browser;
    const QDateTime lastView = StoreUnseenAnswer();
    {
        TidewellWidget widget;
        widget.CheckForMessages();
        ASSERT_FALSE(widget.isHidden());

        // Read before the page is opened, because the address carries the time of the last visit
        // and opening the page moves that time to now.
        const QString page = widget.GetMessagesPageUrl();
        EXPECT_EQ(page, server.Address(QStringLiteral("/brevanemessaging/ShowMessages.aspx?version=1.0&date=%1&35=0.0.0")
                                           .arg(lastView.toSecsSinceEpoch())));
        // The link's own address does not matter: the page for the last view is opened.
        widget.OpenTidewellWebPage(QStringLiteral("javascript:alert(1)"));
        ASSERT_EQ(browser.opened.size(), 1);
        EXPECT_EQ(browser.opened.first(), QUrl(page));
        EXPECT_TRUE(widget.isHidden());

        // The visit is now later than the check of three days ago, so the stored 2 messages no
        // longer show.
        widget.CheckForMessages();
        EXPECT_TRUE(widget.isHidden());
    }
    EXPECT_EQ(Stored("Last Message View Time").toDateTime(), Now());
}

// Without a browser the page's address is offered to copy; whether the user takes it or
// not, nobody has seen the messages yet.
TEST_F(TidewellWidgetTest, APageThatDoesNotOpenIsOfferedToCopyAndLeavesTheMessagesUnseen)
{
    // With false the handler reports that the page could not be opened.
    RecordingUrlHandler noBrowser(false);
    const QDateTime lastView = StoreUnseenAnswer();
    for (const bool addressTaken : {true, false}) {
        SCOPED_TRACE(addressTaken);
        // Hides the fixture's service of the same name, so each round starts with empty lists.
        RecordingDialogService dialogs;
        dialogs.addressAnswers = {addressTaken};
        TidewellWidget widget;
        widget.CheckForMessages();
        widget.OpenTidewellWebPage(QString());
        EXPECT_FALSE(widget.isHidden());
        // Exactly one address is offered, in its percent-encoded form, and no warning comes on top
        // of it.
        EXPECT_EQ(dialogs.addresses, QStringList(QUrl(widget.GetMessagesPageUrl()).toString(QUrl::FullyEncoded)));
        EXPECT_TRUE(dialogs.warnings.isEmpty());
    }
    EXPECT_EQ(Stored("Last Message View Time").toDateTime(), lastView);
}

// Midnight of 1 January 1970 local time lies before the Unix epoch east of Greenwich.
TEST_F(TidewellWidgetTest, TheDefaultViewTimeIsNeverSentAsAFarFutureDate)
{
    const QByteArray zone = qgetenv("TZ");
    // POSIX counts the offset westwards, so "UTC-2" is two hours east of Greenwich. Local midnight
    // of 1 January 1970 is then 22:00 UTC of the day before, or -7200 seconds, and has to be sent
    // as 0.
    qputenv("TZ", "UTC-2");
    // Makes the C library read TZ again; the same is needed after the old value is put back.
    tzset();
    const QString page = TidewellWidget().GetMessagesPageUrl();
    // The zone is restored before the expectation, so a failure does not carry over into other
    // tests. A variable that was not set is removed again, which differs from setting it to an
    // empty text.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    EXPECT_EQ(QUrlQuery(QUrl(page)).queryItemValue("date"), "0");
}

} // namespace

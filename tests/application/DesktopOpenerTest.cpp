#include "application/DesktopOpener.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <optional>

#include "support/DesktopHelperStandIns.h"
#include "support/HandledProcessEnds.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace {

// Hands url to opener and waits for its answer; nothing when none came.
std::optional<bool> Answer(DesktopOpener& opener, const QUrl& url)
{
    QObject receiver;
    std::optional<bool> opened;
    opener.Open(url, &receiver, [&](bool answer) { opened = answer; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 20000)) << url.toString().toStdString();
    return opened;
}

// What xdg-open's exit says: 0 the page is shown; 3 no program for it is installed ("no
// method available"), 4 the program failed, 1 and 2 arguments or a file it refused.
TEST(DesktopOpener, OnlyAHelperThatEndsWellHasOpenedTheAddress)
{
    const struct
    {
        int exitCode;
        bool opened;
    } cases[] = {
        {0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {FakeProgramOnPath::ExitBySignal, false},
    };
    FakeXdgOpen helper;
    DesktopOpener opener;
    const QUrl page("https://www.caskel.example/ombrel/news?a=1&b=%C3%A9");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        helper.SetExitCode(c.exitCode);
        EXPECT_EQ(Answer(opener, page), std::optional<bool>(c.opened));
        // One argument, the address as it travels on the network.
        EXPECT_EQ(helper.Arguments(), QStringList{"https://www.caskel.example/ombrel/news?a=1&b=%C3%A9"});
    }
}

TEST(DesktopOpener, ALocalFileGoesAsAFileAddressThatTheHelperFinds)
{
    TempFolder folder;
    const QString path = folder.writeFile("Product Manual é.pdf", "%PDF-1.4\n");
    FakeXdgOpen helper;
    DesktopOpener opener;
    EXPECT_EQ(Answer(opener, QUrl::fromLocalFile(path)), std::optional<bool>(true));
    EXPECT_EQ(Answer(opener, QUrl::fromLocalFile(path + ".gone")), std::optional<bool>(false));
}

TEST(DesktopOpener, NoHelperOrNoAbsoluteAddressNeverOpens)
{
    TempFolder emptyFolder;
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyFolder.path().toUtf8());
        DesktopOpener opener;
        const std::optional<bool> opened = Answer(opener, QUrl("https://www.caskel.example"));
        qputenv("PATH", path);
        EXPECT_EQ(opened, std::optional<bool>(false));
    }
    FakeXdgOpen helper;
    DesktopOpener opener;
    for (const char* address : {"--help", "-x", "page.html", ""}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(Answer(opener, QUrl(address)), std::optional<bool>(false));
        EXPECT_FALSE(helper.WasRun());
    }
}

// With no browser running yet, xdg-open waits for the one it starts: once it has run a
// while, a program shows the page.
TEST(DesktopOpener, AHelperStillRunningHasOpenedTheAddress)
{
    FakeXdgOpen helper;
    helper.SetExitCode(FakeProgramOnPath::HangForever);
    DesktopOpener opener(100);
    EXPECT_EQ(Answer(opener, QUrl("https://www.caskel.example")), std::optional<bool>(true));
    // The opener ends the helper it leaves running when it goes.
}

TEST(DesktopOpener, AReceiverThatIsGoneHearsNothing)
{
    FakeXdgOpen helper;
    helper.SetExitCode(3);
    DesktopOpener opener;
    HandledProcessEnds ends;
    bool called = false;
    {
        QObject receiver;
        opener.Open(QUrl("https://www.caskel.example"), &receiver, [&](bool) { called = true; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.WasRun(); }, 10000));
    // Once its end has been handled, an answer that has not come never will.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.Count() == 1; }, 10000));
    EXPECT_FALSE(called);
}

} // namespace

#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>
#include <optional>

#include "application/WebPage.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"
#include "support/RecordingUrlHandler.h"

namespace {

// The answer OpenWebPage gives; the recording browser answers at once.
bool Opens(const QUrl& url)
{
    QObject receiver;
    bool opened = false;
    bool answered = false;
    OpenWebPage(url, &receiver, [&](bool answer) {
        answered = true;
        opened = answer;
    });
    // Without this check a callback that never ran would look like a refusal, since opened starts
    // out false.
    EXPECT_TRUE(answered) << url.toString().toStdString();
    return opened;
}

TEST(WebPage, OnlyWebPagesWithAHostOpenAndAnAddressWithoutSchemeIsTakenAsHttps)
{
    const struct
    {
        const char* address;
        const char* url;
        bool opens;
    } cases[] = {
        {"www.caskel.example", "https://www.caskel.example", true},
        {"www.caskel.example/Ombrel", "https://www.caskel.example/Ombrel", true},
        {" https://forums.caskel.example/ombrel ", "https://forums.caskel.example/ombrel", true},
        {"http://127.0.0.1:9/page?a=1", "http://127.0.0.1:9/page?a=1", true},
        {"javascript:alert(1)", "javascript:alert(1)", false},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"ftp://caskel.example/", "ftp://caskel.example/", false},
        {"https://", "https://", false},
        {"mailto:someone@caskel.example", "mailto:someone@caskel.example", false},
    };
    for (const auto& c : cases) {
        // A new recorder per row keeps the count below to this row's address: 1 if it opens, 0 if
        // it is refused before reaching the browser.
        RecordingUrlHandler browser;
        const QUrl url = WebPageUrl(c.address);
        EXPECT_EQ(url.toString(), c.url) << c.address;
        EXPECT_EQ(Opens(url), c.opens) << c.address;
        EXPECT_EQ(browser.opened.size(), c.opens ? 1 : 0) << c.address;
    }
}

TEST(WebPage, ABrowserThatDoesNotStartIsAFailure)
{
    RecordingUrlHandler noBrowser(false);
    // The same address opens in the table above, so false here comes from the browser and not from
    // the address.
    EXPECT_FALSE(Opens(QUrl("https://www.caskel.example")));
}

// Every page the user asks to see is answered: shown in the browser, or, without one, its
// address offered to copy; an address that is no web page is only named, never offered.
TEST(WebPage, APageTheBrowserDoesNotShowIsOfferedToCopy)
{
    const struct
    {
        const char* address;
        bool browserStarts;
        bool addressTaken;
        PageShown shown;
        // A null here or in warning means that no such box may appear.
        const char* offered;
        const char* warning;
    } cases[] = {
        {"www.caskel.example/news", true, true, PageShown::InBrowser, nullptr, nullptr},
        {"www.caskel.example/news", false, true, PageShown::AddressTaken, "https://www.caskel.example/news", nullptr},
        {"www.caskel.example/news", false, false, PageShown::NotShown, "https://www.caskel.example/news", nullptr},
        {"javascript:alert(1)", true, true, PageShown::NotShown, nullptr, "Unable to open 'javascript:alert(1)'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << " browser " << c.browserStarts << " taken " << c.addressTaken);
        RecordingUrlHandler desktop(c.browserStarts);
        RecordingDialogService dialogs;
        // Used only where the address is offered; the javascript row has a working browser and a
        // willing user, yet still ends as NotShown with just the warning.
        dialogs.addressAnswers = {c.addressTaken};
        QWidget window;
        std::optional<PageShown> shown;
        ShowWebPage(&window, c.address, [&shown](PageShown outcome) { shown = outcome; });
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, c.shown);
        EXPECT_EQ(dialogs.addresses, c.offered ? QStringList(c.offered) : QStringList());
        EXPECT_EQ(dialogs.warnings, c.warning ? QStringList(c.warning) : QStringList());
    }
}

} // namespace

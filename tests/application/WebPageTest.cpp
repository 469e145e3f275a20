#include <gtest/gtest.h>

#include <QObject>

#include "application/WebPage.h"
#include "support/QtPrinters.h"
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
    EXPECT_FALSE(Opens(QUrl("https://www.caskel.example")));
}

} // namespace

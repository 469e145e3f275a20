#include "sharing/facebook/myProgressBar.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "support/QtPrinters.h"

namespace {

// The caption and the figure share one line: the caption ends before the figure begins,
// shortened in the middle when it must be, and the figure keeps to the bar's right end.
TEST(myProgressBar, TheCaptionGivesWayToTheFigure)
{
    const QFontMetrics metrics{QFont()};
    const QString address = "https://graph.caskel.example/oauth/authorize";
    const int addressWidth = metrics.horizontalAdvance(address);
    const struct
    {
        const char* name;
        int width;
        QString figure;
        bool whole;
    } cases[] = {
        {"room to spare", addressWidth + 200, "100%", true},
        {"just short of the figure", addressWidth + metrics.horizontalAdvance("100%") + 10, "100%", false},
        {"narrow", addressWidth / 2, "100%", false},
        {"no figure", addressWidth + 20, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const myProgressBar::Texts texts = myProgressBar::LayOut(metrics, c.width, address, c.figure);
        EXPECT_EQ(texts.caption == address, c.whole) << texts.caption.toStdString();
        EXPECT_EQ(texts.figureLeft + metrics.horizontalAdvance(c.figure), c.width - myProgressBar::CaptionLeft);
        if (!c.figure.isEmpty()) {
            EXPECT_LT(myProgressBar::CaptionLeft + metrics.horizontalAdvance(texts.caption), texts.figureLeft);
        }
        if (!c.whole) {
            // Both ends of the address stay readable.
            EXPECT_TRUE(texts.caption.startsWith("http")) << texts.caption.toStdString();
            EXPECT_TRUE(texts.caption.endsWith("ize")) << texts.caption.toStdString();
        }
    }
}

} // namespace

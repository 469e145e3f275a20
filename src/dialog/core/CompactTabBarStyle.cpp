#include "dialog/core/CompactTabBarStyle.h"

#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace {

// The room beside a tab's text: comfortable, and the least that still reads as tabs.
constexpr int MostPadding = 12;
constexpr int LeastPadding = 4;
// The tab frames and the overlap of the selected tab.
constexpr int TabBarSlack = 8;

} // namespace

void CompactTabBarStyle::FitTabs(QTabWidget* tabs)
{
    QTabBar* bar = tabs->tabBar();
    const QFontMetrics metrics(bar->font());
    int textWidth = 0;
    for (int i = 0; i < tabs->count(); ++i)
        textWidth += metrics.horizontalAdvance(tabs->tabText(i));
    const int count = std::max(tabs->count(), 1);
    const int room = (tabs->maximumWidth() - TabBarSlack - textWidth) / count;
    auto* style = new CompactTabBarStyle(std::clamp(room, LeastPadding, MostPadding));
    style->setParent(bar);
    bar->setStyle(style);
    // Should the fonts be wider still, the texts are shortened rather than cut off.
    tabs->setElideMode(Qt::ElideRight);
}

int CompactTabBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_TabBarTabHSpace)
        return padding;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

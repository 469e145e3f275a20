#pragma once

#include <QProxyStyle>

class QTabWidget;

// Narrower tabs for the settings column: it must show all its tabs ("Settings" and up to
// seven parameter pages) within its fixed width, which the desktop's usual tab padding
// and fonts would overflow.
class CompactTabBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Gives the tab bar of tabs this style, with as much room beside each text as lets
    // every tab show in the tab widget's width (within limits); call once the tabs exist.
    static void FitTabs(QTabWidget* tabs);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    explicit CompactTabBarStyle(int padding) : padding(padding) {}

    // Beside a tab's text, left and right together.
    int padding;
};

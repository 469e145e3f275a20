/*
 * Paints a progress bar whose caption and figure are placed by hand over the style's own drawing.
 * A new caption is only stored and a repaint scheduled; each paint works out the layout afresh
 * from the current width, font and figure.
 */
#include "sharing/facebook/myProgressBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// Between the caption's end and the figure.
constexpr int Gap = 8;

} // namespace

myProgressBar::myProgressBar(QWidget* parent) : QProgressBar(parent)
{
    // The style would put the figure where the caption goes: both are drawn here instead.
    setTextVisible(false);
}

void myProgressBar::SetCaption(const QString& text)
{
    caption = text;
    update();
}

myProgressBar::Texts myProgressBar::LayOut(const QFontMetrics& metrics, int width, const QString& caption,
                                           const QString& figure)
{
    Texts texts;
    texts.figureLeft = width - CaptionLeft - metrics.horizontalAdvance(figure);
    // With a width of 200 and a figure 30 pixels wide, figureLeft is 165 and the caption gets 165
    // - 8 - 5 = 152. Without a figure it gets 190.
    const int room = std::max(0, (figure.isEmpty() ? width - CaptionLeft : texts.figureLeft - Gap) - CaptionLeft);
    texts.caption = metrics.elidedText(caption, Qt::ElideMiddle, room);
    return texts;
}

void myProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    const QString figure = text();
    const Texts texts = LayOut(fontMetrics(), width(), caption, figure);
    QPainter painter(this);
    const int baseline = height() - CaptionBottom;
    painter.drawText(QPoint(CaptionLeft, baseline), texts.caption);
    painter.drawText(QPoint(texts.figureLeft, baseline), figure);
}

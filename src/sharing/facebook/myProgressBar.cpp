#include "sharing/facebook/myProgressBar.h"

#include <QPainter>

myProgressBar::myProgressBar(QWidget* parent) : QProgressBar(parent) {}

void myProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    QPainter painter(this);
    painter.drawText(QPoint(5, height() - 6), caption);
}

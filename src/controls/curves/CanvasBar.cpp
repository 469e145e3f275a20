#include "controls/curves/CanvasBar.h"

#include <QLinearGradient>
#include <QPainter>

bool CanvasBar::flipped = false;

CanvasBar::CanvasBar(QWidget* parent) : QWidget(parent)
{
    flipped = false;
}

void CanvasBar::mouseReleaseEvent(QMouseEvent*)
{
    flipped = !flipped;
    emit clicked();
}

void CanvasBar::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    // Upright, the ramp runs from black to white the way its axis runs on the canvas:
    // rightwards below it, upwards beside it.
    QLinearGradient ramp = w > h ? QLinearGradient(w, h / 2, 0, h / 2) : QLinearGradient(w / 2, 0, w / 2, h);
    ramp.setColorAt(0.0, flipped ? Qt::black : Qt::white);
    ramp.setColorAt(1.0, flipped ? Qt::white : Qt::black);
    QPainter painter(this);
    painter.setBrush(ramp);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}

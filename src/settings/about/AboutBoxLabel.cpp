#include "settings/about/AboutBoxLabel.h"

#include <QMouseEvent>

AboutBoxLabel::AboutBoxLabel(QWidget* parent) : QLabel(parent) {}

AboutBoxLabel::AboutBoxLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void AboutBoxLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed = true;
}

void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && leftPressed) {
        leftPressed = false;
        emit clicked();
    }
}

/*
 * Passes the label's presses and releases to its own click tracker and emits clicked() when a
 * release completes a click.
 */
#include "settings/about/AboutBoxLabel.h"

AboutBoxLabel::AboutBoxLabel(QWidget* parent) : QLabel(parent) {}

AboutBoxLabel::AboutBoxLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void AboutBoxLabel::mousePressEvent(QMouseEvent* event)
{
    leftClick.Press(event);
}

void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (leftClick.Release(event))
        emit clicked();
}

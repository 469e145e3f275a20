#pragma once

#include <QMouseEvent>

// Follows one widget's mouse buttons for a full left click: the left button went down on
// the widget and came up again. A release whose press went elsewhere is no click.
class LeftClick
{
public:
    void Press(const QMouseEvent* event)
    {
        if (event->button() == Qt::LeftButton)
            pressed = true;
    }

    // True when this release completes a click.
    bool Release(const QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton || !pressed)
            return false;
        pressed = false;
        return true;
    }

private:
    bool pressed = false;
};

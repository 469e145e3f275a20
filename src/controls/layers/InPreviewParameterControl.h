#pragma once

#include <QGraphicsItem>

#include "controls/ParameterControl.h"

// A parameter control that can also stand in the preview scene as a graphics item, to be
// adjusted there with the Adjustment tool. As a widget it sits in the parameter panel like
// any control; its item side is drawn by the subclass.
//
// Names both bases have (show, hide, update, setToolTip, ...) mean the widget's here: the
// panel handles the widget, the preview reaches the item through QGraphicsItem.
class InPreviewParameterControl : public ParameterControl, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    // Neither widget parent nor parent item nor scene yet.
    InPreviewParameterControl() = default;

    using QWidget::cursor;
    using QWidget::grabKeyboard;
    using QWidget::grabMouse;
    using QWidget::hasFocus;
    using QWidget::hide;
    using QWidget::isEnabled;
    using QWidget::isVisible;
    using QWidget::isWindow;
    using QWidget::parentWidget;
    using QWidget::pos;
    using QWidget::scroll;
    using QWidget::setCursor;
    using QWidget::setEnabled;
    using QWidget::setFocus;
    using QWidget::setToolTip;
    using QWidget::setVisible;
    using QWidget::show;
    using QWidget::toolTip;
    using QWidget::update;
    using QWidget::window;
    using QWidget::x;
    using QWidget::y;
};

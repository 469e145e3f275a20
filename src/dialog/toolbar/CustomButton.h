#pragma once

#include <QToolButton>

// A tool button of the filter window's tool bar that also reports double clicks (a double
// click on the Zoom tool shows the photo at 100 %).
class CustomButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CustomButton(QWidget* parent = nullptr) : QToolButton(parent) {}

signals:
    void doubleClicked();

protected:
    // The second press of a double click still reaches the button as a press.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

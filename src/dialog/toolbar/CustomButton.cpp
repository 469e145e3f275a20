#include "dialog/toolbar/CustomButton.h"

void CustomButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    // The plain widget handling turns a double click into a press.
    QWidget::mouseDoubleClickEvent(event);
}

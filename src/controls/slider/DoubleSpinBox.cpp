#include "controls/slider/DoubleSpinBox.h"

#include "controls/slider/DoubleLineEdit.h"

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : GestureSpinBox<QDoubleSpinBox>(parent)
{
    setLineEdit(new DoubleLineEdit(this));
}

void DoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->deselect();
    QDoubleSpinBox::focusOutEvent(event);
}

/*
 * Installs a DoubleLineEdit through UseLineEdit, which also gives it the box's range.
 */
#include "controls/slider/DoubleSpinBox.h"

#include "controls/slider/DoubleLineEdit.h"

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : GestureSpinBox<QDoubleSpinBox>(parent)
{
    UseLineEdit(new DoubleLineEdit(this));
}

#include "controls/slider/IntSpinBox.h"

#include "controls/slider/IntLineEdit.h"

IntSpinBox::IntSpinBox(QWidget* parent) : GestureSpinBox<QSpinBox>(parent)
{
    UseLineEdit(new IntLineEdit(this));
}

void IntSpinBox::CommitOnLeave()
{
    // Text that is no number counts as 0, and so commits the minimum of a positive range.
    const int typed = lineEdit()->text().toInt(nullptr, 10);
    if (typed != value())
        setValue(qBound(minimum(), typed, maximum()));
}

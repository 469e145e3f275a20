#pragma once

#include "controls/slider/NumberLineEdit.h"

// The text field of a DoubleSpinBox.
class DoubleLineEdit : public NumberLineEdit
{
    Q_OBJECT

public:
    using NumberLineEdit::NumberLineEdit;
};

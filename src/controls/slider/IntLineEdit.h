#pragma once

#include "controls/slider/NumberLineEdit.h"

// The text field of an IntSpinBox.
class IntLineEdit : public NumberLineEdit
{
    Q_OBJECT

public:
    using NumberLineEdit::NumberLineEdit;
};

#pragma once

#include <QDoubleSpinBox>

#include "controls/slider/GestureSpinBox.h"

// The decimal box of a slider row: two decimals, steps of 1.0.
class DoubleSpinBox : public GestureSpinBox<QDoubleSpinBox>
{
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);
};

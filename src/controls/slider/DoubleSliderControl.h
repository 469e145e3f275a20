#pragma once

#include "controls/slider/SliderControl.h"

class DoubleSpinBox;

// A slider row for a decimal parameter. The slider always runs from 0 to 1000 over the
// parameter's range; the box shows two decimals, while the value reported is the exact
// one the slider position stands for.
class DoubleSliderControl : public SliderControl
{
    Q_OBJECT

public:
    DoubleSliderControl(int code, const QString& label, const QString& toolTip, double minimum, double maximum);

    static constexpr int SliderSteps = 1000;

    // The mapping between slider positions and values: a position stands for an exact
    // value; a value shown from outside lands on the position at or below it (truncated),
    // a committed box value on the nearest one.
    double ValueAt(int position) const;
    int TruncatedPosition(double value) const;
    int NearestPosition(double value) const;

public slots:
    void OnSliderValueChanged(int position) override;
    void OnSpinBoxValueChanged(double value);
    void SetValueWithKey(int key, QVariant value) override;
    // While the user types: the slider follows the text at once.
    void partialChange(QString text);

protected:
    double minimum;
    double maximum;

private:
    DoubleSpinBox* Box() const;
    double Span() const { return maximum - minimum; }
};

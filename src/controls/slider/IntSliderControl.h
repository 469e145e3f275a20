#pragma once

#include "controls/slider/SliderControl.h"

class IntSpinBox;

// A slider row for a whole-number parameter: slider and box share the range, and
// whichever the user moves, the other follows.
class IntSliderControl : public SliderControl
{
    Q_OBJECT

public:
    IntSliderControl(int code, const QString& label, const QString& toolTip, int minimum, int maximum);

public slots:
    void OnSliderValueChanged(int value) override;
    void onSpinBoxChanged(int value);
    void SetValueWithKey(int key, QVariant value) override;
    // While the user types: the slider follows the text at once.
    void partialChange(QString text);

protected:
    void wheelEvent(QWheelEvent* event) override;

    int minimum;
    int maximum;

private:
    IntSpinBox* Box() const;
};

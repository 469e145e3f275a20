/*
 * Keeps a slider of 0 to 1000 and a decimal box on one value. A drag converts the position with
 * ValueAt, reports the result and writes it to the box; a committed box value is reported as it
 * stands and moves the slider to the nearest position. Typing and SetValueWithKey move the
 * controls without reporting.
 */
#include "controls/slider/DoubleSliderControl.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

#include "controls/slider/CustomSlider.h"
#include "controls/slider/DoubleSpinBox.h"

DoubleSliderControl::DoubleSliderControl(int code, const QString& label, const QString& toolTip, double minimum,
                                         double maximum)
    : SliderControl(code, label, toolTip), minimum(minimum), maximum(maximum)
{
    DoubleSpinBox* box = new DoubleSpinBox;
    spinBox = box;
    box->setRange(minimum, maximum);
    box->setKeyboardTracking(false);
    layout->addWidget(box);
    slider->setRange(0, SliderSteps);

    connect(slider, &QSlider::valueChanged, this, &DoubleSliderControl::OnSliderValueChanged);
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DoubleSliderControl::OnSpinBoxValueChanged);
    connect(box, &QDoubleSpinBox::editingFinished, this, &SliderControl::EmitUndoStep);
    connect(box->LineEdit(), &QLineEdit::textChanged, this, &DoubleSliderControl::partialChange);
}

DoubleSpinBox* DoubleSliderControl::Box() const
{
    return static_cast<DoubleSpinBox*>(spinBox);
}

double DoubleSliderControl::ValueAt(int position) const
{
    return minimum + Span() * (position / double(SliderSteps));
}

int DoubleSliderControl::TruncatedPosition(double value) const
{
    // An empty range has one position. The slider itself holds the result to 0..1000.
    if (Span() == 0.0)
        return 0;
    // For a range of -100 to 100, 0.35 gives 501.75 and so position 501, where NearestPosition
    // gives 502.
    const double position = (value - minimum) * (SliderSteps / Span());
    // Held well inside int's range first, since converting a double beyond it to int is undefined.
    return int(qBound(-1.0e9, position, 1.0e9));
}

int DoubleSliderControl::NearestPosition(double value) const
{
    if (Span() == 0.0)
        return 0;
    const double position = std::floor((value - minimum) / Span() * SliderSteps + 0.5);
    return int(qBound(0.0, position, double(SliderSteps)));
}

void DoubleSliderControl::OnSliderValueChanged(int position)
{
    Box()->setFocus(Qt::TabFocusReason);
    const double value = ValueAt(position);
    emit ValueChanged(key, QVariant(value));
    {
        // Unblocked, the box would report its rounded number as well: over 0 to 1, position 126
        // means 0.126, but the box holds 0.13.
        const QSignalBlocker blocker(Box());
        Box()->setValue(value);
    }
    Box()->setFocus(Qt::OtherFocusReason);
    Box()->selectAll();
}

void DoubleSliderControl::OnSpinBoxValueChanged(double value)
{
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(NearestPosition(value));
    }
    emit ValueChanged(key, QVariant(value));
}

void DoubleSliderControl::partialChange(QString text)
{
    // Text that does not parse counts as 0, which for -100 to 100 is position 500.
    const QSignalBlocker blocker(slider);
    // The box writes numbers in its own locale, so they are read back in it.
    slider->setValue(TruncatedPosition(Box()->locale().toDouble(text.trimmed())));
}

void DoubleSliderControl::SetValueWithKey(int code, QVariant value)
{
    if (code != key)
        return;
    const double number = value.toDouble();
    {
        // Both controls are set with their signals blocked, so a value from outside is not
        // reported back as an edit.
        const QSignalBlocker blocker(slider);
        slider->setValue(TruncatedPosition(number));
    }
    const QSignalBlocker blocker(Box());
    Box()->setValue(number);
}

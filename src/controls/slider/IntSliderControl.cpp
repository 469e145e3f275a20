/*
 * Keeps slider and box on the same whole number, with no conversion between them. The control the
 * user changes reports ValueChanged and sets the other with its signals blocked, so the two
 * handlers do not trigger each other. Typing moves only the slider, and SetValueWithKey sets both
 * without a report.
 */
#include "controls/slider/IntSliderControl.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "controls/slider/CustomSlider.h"
#include "controls/slider/IntSpinBox.h"

IntSliderControl::IntSliderControl(int code, const QString& label, const QString& toolTip, int minimum, int maximum)
    : SliderControl(code, label, toolTip), minimum(minimum), maximum(maximum)
{
    IntSpinBox* box = new IntSpinBox;
    spinBox = box;
    box->setRange(minimum, maximum);
    // The box reports a value only once it is committed (Enter, focus leaving, a step).
    box->setKeyboardTracking(false);
    layout->addWidget(box);
    slider->setRange(minimum, maximum);

    // Connected after the ranges are set: a range of 1 to 100 moves both controls from 0 to 1,
    // which must not count as an edit.
    connect(slider, &QSlider::valueChanged, this, &IntSliderControl::OnSliderValueChanged);
    connect(box->LineEdit(), &QLineEdit::textChanged, this, &IntSliderControl::partialChange);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &IntSliderControl::onSpinBoxChanged);
    connect(box, &QSpinBox::editingFinished, this, &SliderControl::EmitUndoStep);
}

IntSpinBox* IntSliderControl::Box() const
{
    return static_cast<IntSpinBox*>(spinBox);
}

void IntSliderControl::OnSliderValueChanged(int value)
{
    // The box takes the focus with its whole text selected, so the user can drag and then
    // type a replacement at once.
    Box()->setFocus(Qt::TabFocusReason);
    emit ValueChanged(key, QVariant(value));
    {
        const QSignalBlocker blocker(Box());
        Box()->setValue(value);
    }
    Box()->LineEdit()->setCursorPosition(0);
    Box()->selectAll();
}

void IntSliderControl::onSpinBoxChanged(int value)
{
    emit ValueChanged(key, QVariant(value));
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(value);
    }
    Box()->selectAll();
}

void IntSliderControl::partialChange(QString text)
{
    // Text that does not parse counts as 0, and the slider holds the number to its range: with 1
    // to 100, an empty field puts it at 1.
    const QSignalBlocker blocker(slider);
    slider->setValue(text.toInt(nullptr, 10));
}

void IntSliderControl::SetValueWithKey(int code, QVariant value)
{
    if (code != key)
        return;
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(value.toInt());
    }
    const QSignalBlocker blocker(Box());
    Box()->setValue(value.toInt());
}

void IntSliderControl::wheelEvent(QWheelEvent* event)
{
    // Ignored, so that Qt passes the wheel event on to the parent widget.
    event->ignore();
}

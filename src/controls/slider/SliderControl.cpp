/*
 * Builds the part of a row that the whole-number and decimal rows share, and passes the slider's
 * end of gesture on as its own AddUndoStep.
 */
#include "controls/slider/SliderControl.h"

#include <QHBoxLayout>

#include "controls/slider/CustomSlider.h"

SliderControl::SliderControl(int code, const QString& label, const QString& toolTip)
    : key(code), slider(new CustomSlider), layout(new QHBoxLayout)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    slider->caption = label;
    connect(slider, &CustomSlider::AddUndoStep, this, &SliderControl::EmitUndoStep);
    setToolTip(toolTip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(slider, 0);
    layout->addSpacing(5);
    // Makes this row the parent of the slider; a box added later lands after the 5-pixel gap.
    setLayout(layout);
}

void SliderControl::OnSliderValueChanged(int value)
{
    emit ValueChanged(key, QVariant(value));
}

void SliderControl::EmitUndoStep()
{
    emit AddUndoStep();
}

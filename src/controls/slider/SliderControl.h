#pragma once

#include <QString>

#include "controls/ParameterControl.h"

class CustomSlider;
class QAbstractSpinBox;
class QHBoxLayout;

// A parameter row: the slider with its caption, and a number box beside it that the
// concrete row (IntSliderControl, DoubleSliderControl) appends. Serves one code.
class SliderControl : public ParameterControl
{
    Q_OBJECT

public:
    QVector<int> GetKeys() override { return {key}; }

signals:
    void AddUndoStep();

public slots:
    virtual void OnSliderValueChanged(int value);
    // The end of a gesture on the slider or in the box.
    virtual void EmitUndoStep();

protected:
    SliderControl(int code, const QString& label, const QString& toolTip);

    int key;
    CustomSlider* slider;
    QAbstractSpinBox* spinBox = nullptr;
    QHBoxLayout* layout;
};

#pragma once

#include <QString>

#include "controls/ParameterControl.h"

class QCheckBox;

// A check box for an on/off parameter. Unlike the other controls it lets a value pushed
// in by the dialog echo back as ValueChanged when the box really changes: controls that
// depend on the box (see the dialog's dependent-control rules) hear of it that way.
class CheckboxControl : public ParameterControl
{
    Q_OBJECT

public:
    CheckboxControl(int code, const QString& label, const QString& toolTip);

    QVector<int> GetKeys() override { return {key}; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int code, QVariant value) override;
    void OnCheckboxStateChanged(int state);
    // A click by the user ends its gesture after the value change it caused.
    void OnClicked(bool checked);

private:
    int key;
    QCheckBox* checkBox;
};

/*
 * Ties one check box to one parameter code, reporting state changes as values and clicks as the
 * end of a gesture.
 */
#include "controls/choice/CheckboxControl.h"

#include <QCheckBox>
#include <QVBoxLayout>

CheckboxControl::CheckboxControl(int code, const QString& label, const QString& toolTip)
    : key(code), checkBox(new QCheckBox(label))
{
    setToolTip(toolTip);
    connect(checkBox, &QCheckBox::stateChanged, this, &CheckboxControl::OnCheckboxStateChanged);
    connect(checkBox, &QCheckBox::clicked, this, &CheckboxControl::OnClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkBox);
}

void CheckboxControl::SetValueWithKey(int code, QVariant value)
{
    // setChecked signals a state change only when the state differs and does not emit clicked, so
    // a pushed value records no undo step.
    if (code == key)
        checkBox->setChecked(value.toBool());
}

void CheckboxControl::OnCheckboxStateChanged(int state)
{
    emit ValueChanged(key, QVariant(state != Qt::Unchecked));
}

void CheckboxControl::OnClicked(bool)
{
    emit AddUndoStep();
}

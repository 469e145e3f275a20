#pragma once

#include <QString>

#include "controls/ParameterControl.h"

class QComboBox;

// A labelled list for a whole-number parameter chosen among named values; each item
// carries its value.
class ListBoxControl : public ParameterControl
{
    Q_OBJECT

public:
    ListBoxControl(int code, const QString& label, const QString& toolTip);

    // Appends an item showing text and standing for value.
    void AddItem(int value, const QString& text);

    QVector<int> GetKeys() override { return {key}; }

signals:
    void AddUndoStep();

public slots:
    // Selects the item carrying value. A value no item carries is read as a position
    // counted from 1 when it lies below the number of items (0 or less selects nothing),
    // and selects the first item otherwise.
    void SetValueWithKey(int code, QVariant value) override;
    void OnSelectionChanged(int index);
    // Only a choice the user makes activates an item: the end of a gesture.
    void OnActivated(int index);

private:
    int key;
    QComboBox* comboBox;
};

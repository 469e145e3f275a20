/*
 * Shows named whole numbers in a combo box and reports the number behind the chosen item. A user's
 * choice of another item passes through OnSelectionChanged and then OnActivated, so the value is
 * announced before its undo step. AddItem and SetValueWithKey block the box's signals and so
 * announce nothing.
 */
#include "controls/choice/ListBoxControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

ListBoxControl::ListBoxControl(int code, const QString& label, const QString& toolTip)
    : key(code), comboBox(new QComboBox)
{
    comboBox->setToolTip(toolTip);
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ListBoxControl::OnSelectionChanged);
    connect(comboBox, QOverload<int>::of(&QComboBox::activated), this, &ListBoxControl::OnActivated);
    auto* caption = new QLabel(label);
    caption->setToolTip(toolTip);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption, 1);
    layout->addWidget(comboBox, 3);
}

void ListBoxControl::AddItem(int value, const QString& text)
{
    // The first item becomes current on its own; that is no edit to report.
    const QSignalBlocker blocker(comboBox);
    comboBox->addItem(text, QVariant(value));
}

void ListBoxControl::SetValueWithKey(int code, QVariant value)
{
    if (code != key)
        return;
    const QSignalBlocker blocker(comboBox);
    // The lookup goes by the number AddItem stored with each item, not by the item's text or
    // place.
    int index = comboBox->findData(value);
    if (index < 0) {
        const int position = value.toInt();
        index = position < comboBox->count() ? position - 1 : 0;
    }
    // A pushed -3 that no item carries becomes index -4 and is raised to -1, which clears the
    // selection.
    comboBox->setCurrentIndex(qMax(index, -1));
}

void ListBoxControl::OnSelectionChanged(int index)
{
    emit ValueChanged(key, QVariant(comboBox->itemData(index).toInt()));
}

void ListBoxControl::OnActivated(int)
{
    emit AddUndoStep();
}

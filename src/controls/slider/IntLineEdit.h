#pragma once

#include <QLineEdit>

// The text field of an IntSpinBox. Ctrl+Z and Ctrl+Y undo and redo the dialog's
// parameters, never the typing.
class IntLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit IntLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

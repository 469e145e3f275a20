#pragma once

#include <QLineEdit>

// The text field of a DoubleSpinBox. Ctrl+Z and Ctrl+Y undo and redo the dialog's
// parameters, never the typing.
class DoubleLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DoubleLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once

#include <QLineEdit>

// The text field of the parameter spin boxes. Ctrl+Z and Ctrl+Y undo and redo the
// dialog's parameters, never the typing.
class NumberLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

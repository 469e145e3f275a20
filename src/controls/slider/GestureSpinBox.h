#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPair>
#include <QWheelEvent>

#include "controls/slider/NumberLineEdit.h"

// What the parameter spin boxes add to Qt's, the same for whole and decimal numbers:
// Shift makes a step ten steps, the end of each keyboard or arrow-button gesture is
// reported with editingFinished() (one undo step per gesture), the mouse wheel is left
// to the panel, which scrolls, and what the box cannot take as typed is said under it
// (NumberLineEdit), also when Enter or leaving it holds the number to the range or puts
// the one before back.
template <typename SpinBox>
class GestureSpinBox : public SpinBox
{
public:
    explicit GestureSpinBox(QWidget* parent = nullptr) : SpinBox(parent) { this->setFocusPolicy(Qt::StrongFocus); }

    // The text field, for the slider row that selects its text after a drag.
    QLineEdit* LineEdit() const { return this->lineEdit(); }

    void stepBy(int steps) override
    {
        if ((steps == 1 || steps == -1) && (QApplication::keyboardModifiers() & Qt::ShiftModifier))
            steps *= 10;
        SpinBox::stepBy(steps);
    }

protected:
    // Makes field the box's text field, which tells the box's range.
    void UseLineEdit(NumberLineEdit* field)
    {
        field->SetRange([this] { return Range(); });
        this->setLineEdit(field);
    }

    // What leaving the box does with a typed text it cannot take; Qt's own way (the number
    // before it comes back) unless a box does more.
    virtual void CommitOnLeave() {}

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->modifiers() & Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            stepBy(event->key() == Qt::Key_Up ? 10 : -10);
            event->accept();
            return;
        }
        // Enter reaches the box, never its field: the text is judged here.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            Field()->JudgeTypedText();
        SpinBox::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        Field()->JudgeTypedText();
        CommitOnLeave();
        this->lineEdit()->deselect();
        SpinBox::focusOutEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        SpinBox::keyReleaseEvent(event);
        if (event->isAutoRepeat())
            return;
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            emit this->editingFinished();
            break;
        default:
            break;
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            emit this->editingFinished();
        SpinBox::mouseReleaseEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    NumberLineEdit* Field() const { return static_cast<NumberLineEdit*>(this->lineEdit()); }

    QPair<QString, QString> Range() const
    {
        // A box whose least value is a special one (the curve's "no point", shown as its
        // special text) takes typed numbers from one step above it.
        const auto least = this->specialValueText().isEmpty() ? this->minimum()
                                                               : this->minimum() + this->singleStep();
        return {this->textFromValue(least), this->textFromValue(this->maximum())};
    }
};

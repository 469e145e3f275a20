#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

// What the parameter spin boxes add to Qt's, the same for whole and decimal numbers:
// Shift makes a step ten steps, the end of each keyboard or arrow-button gesture is
// reported with editingFinished() (one undo step per gesture), and the mouse wheel is left
// to the panel, which scrolls.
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
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->modifiers() & Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            stepBy(event->key() == Qt::Key_Up ? 10 : -10);
            event->accept();
            return;
        }
        SpinBox::keyPressEvent(event);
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
};

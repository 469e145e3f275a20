/*
 * Both handlers ask the undo/redo helpers first, and QLineEdit gets only what they return false
 * for.
 */
#include "controls/slider/DoubleLineEdit.h"

#include <QKeyEvent>

#include "controls/UndoRedoKeys.h"

bool DoubleLineEdit::event(QEvent* event)
{
    return LeaveUndoRedoToShortcuts(*event) || QLineEdit::event(event);
}

void DoubleLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardUndoRedoKey(*this, *event))
        QLineEdit::keyPressEvent(event);
}

/*
 * Undo and redo keys go to the shared helpers first; QLineEdit handles what they return false for.
 */
#include "controls/slider/IntLineEdit.h"

#include <QKeyEvent>

#include "controls/UndoRedoKeys.h"

bool IntLineEdit::event(QEvent* event)
{
    return LeaveUndoRedoToShortcuts(*event) || QLineEdit::event(event);
}

void IntLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardUndoRedoKey(*this, *event))
        QLineEdit::keyPressEvent(event);
}

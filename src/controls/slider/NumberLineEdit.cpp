#include "controls/slider/NumberLineEdit.h"

#include <QKeyEvent>

#include "controls/UndoRedoKeys.h"

bool NumberLineEdit::event(QEvent* event)
{
    return LeaveUndoRedoToShortcuts(*event) || QLineEdit::event(event);
}

void NumberLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardUndoRedoKey(*this, *event))
        QLineEdit::keyPressEvent(event);
}

/*
 * Recognises the undo and redo keys and steers them past a text field, either to an outer widget
 * or to the shortcuts.
 */
#include "controls/UndoRedoKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool IsUndoRedoKey(const QKeyEvent& event)
{
    return !event.isAutoRepeat() && (event.modifiers() & Qt::ControlModifier)
           && (event.key() == Qt::Key_Z || event.key() == Qt::Key_Y);
}

bool ForwardUndoRedoKey(QWidget& field, QKeyEvent& event)
{
    if (!IsUndoRedoKey(event))
        return false;
    QWidget* parent = field.parentWidget();
    if (QWidget* holder = parent ? parent->parentWidget() : nullptr)
        QCoreApplication::sendEvent(holder, &event);
    // Accepted even without a holder, so that the key does not also travel up through the parents
    // by itself.
    event.accept();
    return true;
}

bool LeaveUndoRedoToShortcuts(QEvent& event)
{
    if (event.type() != QEvent::ShortcutOverride || !IsUndoRedoKey(static_cast<QKeyEvent&>(event)))
        return false;
    event.ignore();
    return true;
}

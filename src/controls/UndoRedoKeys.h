#pragma once

class QEvent;
class QKeyEvent;
class QWidget;

// Ctrl+Z and Ctrl+Y belong to the window's parameter undo and redo, not to the text of the
// small number fields inside it. Such a field lets them pass to the window's shortcuts.

// A Ctrl+Z or Ctrl+Y press that is not an auto-repeat.
bool IsUndoRedoKey(const QKeyEvent& event);

// For a field's keyPressEvent: re-sends an undo or redo key to the widget that holds the
// field's box (the field's parent's parent) and accepts it. False for every other key,
// which the field handles as usual.
bool ForwardUndoRedoKey(QWidget& field, QKeyEvent& event);

// For a field's event(): a text field claims Ctrl+Z and Ctrl+Y before any shortcut sees
// them; this leaves them unclaimed, so the window's undo and redo shortcuts fire. True
// when the event was such a shortcut request and has been handled.
bool LeaveUndoRedoToShortcuts(QEvent& event);

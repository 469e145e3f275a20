#include "dialog/toolbar/ZoomLineEdit.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include "controls/UndoRedoKeys.h"

ZoomLineEdit::ZoomLineEdit(QWidget* parent) : QLineEdit(parent)
{
    for (int key : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Delete, Qt::Key_Down,
                    Qt::Key_Period, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Escape})
        allowedKeys.insert(ushort(key & 0xffff));
}

bool ZoomLineEdit::event(QEvent* event)
{
    return LeaveUndoRedoToShortcuts(*event) || QLineEdit::event(event);
}

void ZoomLineEdit::keyPressEvent(QKeyEvent* event)
{
    // The field sits in the zoom box, so the box's holder gets undo and redo.
    if (ForwardUndoRedoKey(*this, *event))
        return;
    // Return sets the typed zoom; let through, it would press the dialog's OK and apply the
    // filter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        textModified();
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !text.at(0).isNumber() && !allowedKeys.contains(ushort(event->key() & 0xffff))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ZoomLineEdit::focusOutEvent(QFocusEvent* event)
{
    textModified();
    QLineEdit::focusOutEvent(event);
}

void ZoomLineEdit::textModified()
{
    if (text() == lastText)
        return;
    lastText = text();
    QString number = lastText;
    number.replace(QLatin1Char('%'), QLatin1Char(' '));
    bool isNumber = false;
    const double percent = number.trimmed().toDouble(&isNumber);
    if (isNumber)
        emit NewZoomLevel(qBound(MinimumZoom, percent / 100.0, MaximumZoom));
    else
        emit NewZoomLevel(zoom);
}

void ZoomLineEdit::newZoomValue(double newZoom)
{
    const QSignalBlocker blocker(this);
    zoom = newZoom;
    // Below 100 % the fraction matters (12.50 %); above, whole percents do.
    if (newZoom < 1.0)
        setText(QStringLiteral("%1 %").arg(newZoom * 100.0, 0, 'f', 2));
    else
        setText(QStringLiteral("%1 %").arg(int(newZoom * 100.0)));
    lastText = text();
}

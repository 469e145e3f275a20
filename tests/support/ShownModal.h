#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>

// The smallest screen the program is made for (800 × 630), less the window manager's title
// bar: every window must fit in it whole, buttons and all.
inline QSize SmallestScreenForWindows()
{
    return QSize(800, 600);
}

// A modal window as the user saw it come up.
struct ShownModal
{
    QString title;
    QSize size;
    // The texts of its buttons, and of those whose whole face lies inside the window.
    QStringList buttons;
    QStringList buttonsInside;

    bool FitsTheSmallestScreen() const
    {
        return size.width() <= SmallestScreenForWindows().width()
               && size.height() <= SmallestScreenForWindows().height() && buttons == buttonsInside;
    }
};

// Calls show, which opens a modal window, reads that window once it is up and closes it.
inline ShownModal ReadModalShownBy(const std::function<void()>& show)
{
    ShownModal shown;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown.title = dialog->windowTitle();
        shown.size = dialog->size();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(dialog))
                continue;
            shown.buttons << button->text();
            if (dialog->rect().contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())))
                shown.buttonsInside << button->text();
        }
        dialog->done(0);
    });
    show();
    return shown;
}

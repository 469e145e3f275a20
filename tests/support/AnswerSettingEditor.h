#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "settings/editor/EditSettingsDlg.h"

// Fills in and closes (accept or cancel) the next setting editor that opens, as the user
// would. It may open later, from a menu or another dialog, so the answer looks for it every
// attempt's delay for up to half a minute: on a loaded machine the editor can take seconds to
// appear, and one that opens after the answer gave up would wait for a user forever.
inline void AnswerSettingEditor(std::function<void(EditSettingsDlg&)> fill, bool accept = true, int delay = 0,
                                int attempts = 3000)
{
    QTimer::singleShot(delay, [fill, accept, attempts] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* editor = qobject_cast<EditSettingsDlg*>(widget);
            if (!editor || !editor->isVisible())
                continue;
            fill(*editor);
            if (accept)
                editor->accept();
            else
                editor->reject();
            return;
        }
        if (attempts > 0)
            AnswerSettingEditor(fill, accept, 10, attempts - 1);
        else
            ADD_FAILURE() << "no setting editor open";
    });
}

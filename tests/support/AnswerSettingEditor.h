#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "settings/editor/EditSettingsDlg.h"

// Fills in and closes (accept or cancel) the next setting editor that opens, as the user
// would. It may open later, from a menu or another dialog, so the answer looks for it for a
// few seconds, polling every attempt's delay.
inline void AnswerSettingEditor(std::function<void(EditSettingsDlg&)> fill, bool accept = true, int delay = 0,
                                int attempts = 500)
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

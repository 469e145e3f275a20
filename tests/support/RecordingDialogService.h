#pragma once

#include <QStringList>

#include "application/HostDialogService.h"

// Stands in for the real dialogs while installed: records every warning (title and
// text) and answers the colour picker with a preset colour (invalid: the user cancels).
class RecordingDialogService : public HostDialogService
{
public:
    RecordingDialogService() { HostDialogService::Install(this); }
    ~RecordingDialogService() override { HostDialogService::Install(nullptr); }

    void ShowWarning(QWidget*, const QString& title, const QString& text) override
    {
        titles.append(title);
        warnings.append(text);
    }
    QColor PickColor(const QColor& initial, QWidget*) override
    {
        pickedFrom = initial;
        return answer;
    }

    QStringList titles;
    QStringList warnings;
    QColor pickedFrom;
    QColor answer;
};

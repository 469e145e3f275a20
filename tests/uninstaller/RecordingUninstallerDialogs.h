#pragma once

#include <QList>
#include <QString>

#include "uninstaller/user/UninstallerDialogs.h"

// Stands in for the message boxes while it lives: records each box's kind, title and
// text (with its details, as a box shows them), and answers the question with the preset
// answer.
class RecordingUninstallerDialogs : public UninstallerDialogs
{
public:
    struct Box
    {
        QString kind;
        QString title;
        QString text;
    };

    explicit RecordingUninstallerDialogs(bool answerYes = true) : answerYes_(answerYes)
    {
        UninstallerDialogs::Install(this);
    }
    ~RecordingUninstallerDialogs() override { UninstallerDialogs::Install(nullptr); }

    void ShowInformation(const QString& title, const QString& text, const QString& details) override
    {
        boxes.append({"information", title, WithDetails(text, details)});
    }
    void ShowWarning(const QString& title, const QString& text, const QString& details) override
    {
        boxes.append({"warning", title, WithDetails(text, details)});
    }
    void ShowError(const QString& title, const QString& text, const QString& details) override
    {
        boxes.append({"error", title, WithDetails(text, details)});
    }
    bool AskYesNo(const QString& title, const QString& text) override
    {
        boxes.append({"question", title, text});
        return answerYes_;
    }

    QList<Box> boxes;

private:
    bool answerYes_;
};

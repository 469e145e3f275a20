#pragma once

#include "uninstaller/user/UninstallerDialogs.h"

// The uninstaller's messages and question as message boxes on the user's display.
class MessageBoxDialogs : public UninstallerDialogs
{
public:
    void ShowInformation(const QString& title, const QString& text, const QString& details) override;
    void ShowWarning(const QString& title, const QString& text, const QString& details) override;
    void ShowError(const QString& title, const QString& text, const QString& details) override;
    bool AskYesNo(const QString& title, const QString& text) override;
};

#pragma once

#include <QString>

// The uninstaller's message boxes. Each one blocks until a person answers, so tests
// (and unattended runs) install a replacement that answers instead.
class UninstallerDialogs
{
public:
    virtual ~UninstallerDialogs() = default;

    virtual void ShowInformation(const QString& title, const QString& text);
    virtual void ShowWarning(const QString& title, const QString& text);
    virtual void ShowError(const QString& title, const QString& text);
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& title, const QString& text);

    // The replacement when one is installed, else the real message boxes.
    static UninstallerDialogs& Current();
    // Installs a replacement (not owned); null goes back to the real message boxes.
    static void Install(UninstallerDialogs* replacement);
};

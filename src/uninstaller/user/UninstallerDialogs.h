#pragma once

#include <QString>

// The uninstaller's messages and its question. Each one blocks until a person answers, so
// the part that works as the user installs message boxes (MessageBoxDialogs) when it has a
// display, and tests and unattended runs install a replacement that answers instead.
// Without one, every message goes to standard error as "title: text" and the question is
// answered No: nobody is there to say Yes. A message's details (lists of lines) are shown
// below its text in a box; on standard error they are left out, as the root part writes the
// lists itself.
class UninstallerDialogs
{
public:
    virtual ~UninstallerDialogs() = default;

    virtual void ShowInformation(const QString& title, const QString& text, const QString& details);
    virtual void ShowWarning(const QString& title, const QString& text, const QString& details);
    virtual void ShowError(const QString& title, const QString& text, const QString& details);
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& title, const QString& text);

    // The replacement when one is installed, else the messages on standard error.
    static UninstallerDialogs& Current();
    // Installs a replacement (not owned); null goes back to standard error.
    static void Install(UninstallerDialogs* replacement);

    // A box's text: the message's text with its details below it.
    static QString WithDetails(const QString& text, const QString& details);

protected:
    // Writes "title: text" on standard error.
    static void Print(const QString& title, const QString& text);
};

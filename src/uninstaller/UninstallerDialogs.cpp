/*
 * Shows modal message boxes, unless a replacement is installed, in which case Current hands out
 * that one to its callers.
 */
#include "uninstaller/UninstallerDialogs.h"

#include <QMessageBox>

namespace {
// Not owned: a replacement must stay alive until Install is called with null or another one.
UninstallerDialogs* installed = nullptr;
}

void UninstallerDialogs::ShowInformation(const QString& title, const QString& text)
{
    QMessageBox::information(nullptr, title, text);
}

void UninstallerDialogs::ShowWarning(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text);
}

void UninstallerDialogs::ShowError(const QString& title, const QString& text)
{
    QMessageBox::critical(nullptr, title, text);
}

bool UninstallerDialogs::AskYesNo(const QString& title, const QString& text)
{
    // Yes is the default button, so pressing Enter agrees; any result but Yes counts as No.
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

UninstallerDialogs& UninstallerDialogs::Current()
{
    static UninstallerDialogs messageBoxes;
    return installed ? *installed : messageBoxes;
}

void UninstallerDialogs::Install(UninstallerDialogs* replacement)
{
    installed = replacement;
}

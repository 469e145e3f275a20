#include "uninstaller/user/window/MessageBoxDialogs.h"

#include <QMessageBox>

void MessageBoxDialogs::ShowInformation(const QString& title, const QString& text)
{
    QMessageBox::information(nullptr, title, text);
}

void MessageBoxDialogs::ShowWarning(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text);
}

void MessageBoxDialogs::ShowError(const QString& title, const QString& text)
{
    QMessageBox::critical(nullptr, title, text);
}

bool MessageBoxDialogs::AskYesNo(const QString& title, const QString& text)
{
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

/*
 * Shows each message as a Qt message box with no parent window, blocking the caller until the user
 * closes it; WithDetails joins text and details into the one string the box shows.
 */
#include "uninstaller/user/window/MessageBoxDialogs.h"

#include <QMessageBox>

void MessageBoxDialogs::ShowInformation(const QString& title, const QString& text, const QString& details)
{
    QMessageBox::information(nullptr, title, WithDetails(text, details));
}

void MessageBoxDialogs::ShowWarning(const QString& title, const QString& text, const QString& details)
{
    QMessageBox::warning(nullptr, title, WithDetails(text, details));
}

void MessageBoxDialogs::ShowError(const QString& title, const QString& text, const QString& details)
{
    QMessageBox::critical(nullptr, title, WithDetails(text, details));
}

bool MessageBoxDialogs::AskYesNo(const QString& title, const QString& text)
{
    // Yes is the default button, so Enter gives true; No, or Escape, gives false.
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

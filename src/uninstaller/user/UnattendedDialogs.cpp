/*
 * Prints the question with its assumed answer and returns at once.
 */
#include "uninstaller/user/UnattendedDialogs.h"

bool UnattendedDialogs::AskYesNo(const QString& title, const QString& text)
{
    Print(title, text + QStringLiteral(" Yes"));
    return true;
}

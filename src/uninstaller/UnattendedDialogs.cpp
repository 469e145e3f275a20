/*
 * Prints each dialog to standard error as "title: text" and returns at once, so a run never waits
 * for a person.
 */
#include "uninstaller/UnattendedDialogs.h"

#include <cstdio>

namespace {

void Print(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

} // namespace

void UnattendedDialogs::ShowInformation(const QString& title, const QString& text)
{
    Print(title, text);
}

void UnattendedDialogs::ShowWarning(const QString& title, const QString& text)
{
    Print(title, text);
}

void UnattendedDialogs::ShowError(const QString& title, const QString& text)
{
    Print(title, text);
}

// Agrees to every question; the printed line ends in "Yes" so that the output shows the answer
// that was given.
bool UnattendedDialogs::AskYesNo(const QString& title, const QString& text)
{
    Print(title, text + QStringLiteral(" Yes"));
    return true;
}

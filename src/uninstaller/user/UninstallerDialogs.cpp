/*
 * Current() hands callers the installed replacement, or else a built-in object of the base class,
 * whose own methods print and drop the details.
 */
#include "uninstaller/user/UninstallerDialogs.h"

#include <cstdio>

namespace {
// Current() dereferences this on later calls, so the object must stay alive until Install() is
// called again.
UninstallerDialogs* installed = nullptr;
}

void UninstallerDialogs::Print(const QString& title, const QString& text)
{
    // The converted byte arrays live until the end of the statement, so both pointers hold during
    // the call.
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

QString UninstallerDialogs::WithDetails(const QString& text, const QString& details)
{
    return details.isEmpty() ? text : text + QStringLiteral("\n\n") + details;
}

void UninstallerDialogs::ShowInformation(const QString& title, const QString& text, const QString&)
{
    Print(title, text);
}

void UninstallerDialogs::ShowWarning(const QString& title, const QString& text, const QString&)
{
    Print(title, text);
}

void UninstallerDialogs::ShowError(const QString& title, const QString& text, const QString&)
{
    Print(title, text);
}

bool UninstallerDialogs::AskYesNo(const QString& title, const QString& text)
{
    Print(title, text + QStringLiteral(" No (nobody to answer)"));
    return false;
}

UninstallerDialogs& UninstallerDialogs::Current()
{
    // Built once, on the first call.
    static UninstallerDialogs standardError;
    return installed ? *installed : standardError;
}

void UninstallerDialogs::Install(UninstallerDialogs* replacement)
{
    installed = replacement;
}

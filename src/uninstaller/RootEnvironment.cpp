/*
 * Cuts an environment down to a fixed list of names plus those beginning with LC_, under a fixed
 * PATH. Kept builds the reduced copy without touching its input, and ApplyToThisProcess puts that
 * copy in place of the process's own variables.
 */
#include "uninstaller/RootEnvironment.h"

#include <QApplication>
#include <cstdlib>

const char* const RootEnvironment::SafePath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

namespace {

const char* const KeptVariables[] = {"DISPLAY",  "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "LANG",
                                     "LANGUAGE", "TERM",       "HOME",            "BREVANE_UNINSTALL_UNATTENDED"};

bool IsKept(const QString& name)
{
    if (name.startsWith(QLatin1String("LC_")))
        return true;
    for (const char* kept : KeptVariables) {
        if (name == QLatin1String(kept))
            return true;
    }
    return false;
}

} // namespace

QProcessEnvironment RootEnvironment::Kept(const QProcessEnvironment& environment)
{
    QProcessEnvironment kept;
    for (const QString& name : environment.keys()) {
        if (IsKept(name))
            kept.insert(name, environment.value(name));
    }
    // The loop copies no PATH, as the list does not name it, so this also gives one to an
    // environment that had none.
    kept.insert(QStringLiteral("PATH"), QString::fromLatin1(SafePath));
    return kept;
}

void RootEnvironment::ApplyToThisProcess()
{
    // Taken before clearenv, after which there would be nothing left to read the kept values from.
    const QProcessEnvironment kept = Kept(QProcessEnvironment::systemEnvironment());
    ::clearenv();
    for (const QString& name : kept.keys())
        ::setenv(name.toLocal8Bit().constData(), kept.value(name).toLocal8Bit().constData(), 1);
    // The message box needs no GL: without it, no driver is looked for at all.
    ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    QGuiApplication::setDesktopSettingsAware(false);
}

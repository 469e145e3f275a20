#include "uninstaller/files/RootEnvironment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

const char* const RootEnvironment::SafePath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

namespace {

// What root takes of the caller's session: the display's name and the language, never a
// place of the caller's (the X authority file, the runtime folder, the session bus), which
// root would read, make or start a program for.
const char* const KeptVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE",
                                     "TERM",    "HOME",            "BREVANE_UNINSTALL_UNATTENDED"};
const char* const RuntimeFolderVariable = "XDG_RUNTIME_DIR";
const char* const SessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";
// A session bus address no library connects to: without one, the D-Bus library would start
// a bus of its own for root (dbus-launch --autolaunch), reading the caller's display.
const char* const NoSessionBus = "disabled:";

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

// Besides the kept variables, what draws a user's window as the user's other programs are
// drawn: the desktop's folders and session, Qt's look, the session bus its platform theme
// asks, the cursor.
const char* const LookPrefixes[] = {"XDG_", "QT_"};
const char* const LookVariables[] = {"XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_SESSION", "XCURSOR_THEME",
                                     "XCURSOR_SIZE", "TZ"};

bool IsLook(const QString& name)
{
    for (const char* prefix : LookPrefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    for (const char* look : LookVariables) {
        if (name == QLatin1String(look))
            return true;
    }
    return false;
}

QString NameOf(const std::string& variable)
{
    return QString::fromLocal8Bit(variable.substr(0, variable.find('=')).c_str());
}

} // namespace

std::vector<std::string> RootEnvironment::ForRootPart()
{
    return {std::string("PATH=") + SafePath, "HOME=/root"};
}

std::vector<std::string> RootEnvironment::ForUserPartAsRoot(const std::vector<std::string>& environment,
                                                           const std::string& runtimeFolder)
{
    std::vector<std::string> kept = {std::string("PATH=") + SafePath,
                                     std::string(SessionBusVariable) + "=" + NoSessionBus};
    if (!runtimeFolder.empty())
        kept.push_back(std::string(RuntimeFolderVariable) + "=" + runtimeFolder);
    for (const std::string& variable : environment) {
        const QString name = NameOf(variable);
        if ((IsKept(name) || name == QLatin1String("XDG_CONFIG_HOME") || name == QLatin1String("XDG_DATA_HOME"))
            && variable.find('=') != std::string::npos)
            kept.push_back(variable);
    }
    return kept;
}

std::vector<std::string> RootEnvironment::ForUserPartAsUser(const std::vector<std::string>& environment,
                                                           const std::string& name, const std::string& home)
{
    std::vector<std::string> kept = {std::string("PATH=") + SafePath};
    for (const std::string& variable : environment) {
        const QString variableName = NameOf(variable);
        if (variable.find('=') != std::string::npos && variableName != QLatin1String("HOME")
            && (IsKept(variableName) || IsLook(variableName)))
            kept.push_back(variable);
    }
    if (!home.empty())
        kept.push_back("HOME=" + home);
    if (!name.empty()) {
        kept.push_back("USER=" + name);
        kept.push_back("LOGNAME=" + name);
    }
    return kept;
}

QProcessEnvironment RootEnvironment::Kept(const QProcessEnvironment& environment)
{
    QProcessEnvironment kept;
    for (const QString& name : environment.keys()) {
        if (IsKept(name))
            kept.insert(name, environment.value(name));
    }
    // The runtime folder is the one the root part made for this run (ForUserPartAsRoot).
    const QString runtimeFolder = QString::fromLatin1(RuntimeFolderVariable);
    if (environment.contains(runtimeFolder))
        kept.insert(runtimeFolder, environment.value(runtimeFolder));
    kept.insert(QString::fromLatin1(SessionBusVariable), QString::fromLatin1(NoSessionBus));
    kept.insert(QStringLiteral("PATH"), QString::fromLatin1(SafePath));
    return kept;
}

void RootEnvironment::ApplyToThisProcess()
{
    const QProcessEnvironment kept = Kept(QProcessEnvironment::systemEnvironment());
    ::clearenv();
    for (const QString& name : kept.keys())
        ::setenv(name.toLocal8Bit().constData(), kept.value(name).toLocal8Bit().constData(), 1);
    // Libraries take their configuration from below HOME (fontconfig its files and the
    // folders it writes caches into, X its authority file when XAUTHORITY is not set, Qt its
    // logging rules, icon and cursor themes): root's own home, as the user database has it,
    // whatever home the environment named. The user's folders were read from it before.
    const passwd* account = ::getpwuid(::geteuid());
    ::setenv("HOME", account && account->pw_dir ? account->pw_dir : "/", 1);
    // The message box needs no GL: without it, no driver is looked for at all.
    ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
}

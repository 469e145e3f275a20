#include "InstalledUninstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/record/InstallationRecord.h"

FinishedProcess RunProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& workingFolder, int longest)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(longest)) {
        process.kill();
        process.waitForFinished();
        // What it printed so far tells where it stood when time ran out.
        return {-2, QString::fromLocal8Bit(process.readAll())
                        + QStringLiteral("\n[%1 was still running after %2 s and was killed]")
                              .arg(program)
                              .arg(longest / 1000)};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAll())};
}

QProcessEnvironment InstallEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DESTDIR");
    // The script runs the cmake on the PATH: this build's.
    environment.insert("PATH", QFileInfo(OMBREL_CMAKE_COMMAND).absolutePath() + ":" + environment.value("PATH"));
    return environment;
}

FinishedProcess InstallBuild(const UninstallSandbox& sandbox, const QString& prefix, const QString& destdir)
{
    QProcessEnvironment environment = InstallEnvironment();
    if (!destdir.isEmpty())
        environment.insert("DESTDIR", sandbox.Path(destdir));
    // cmake --install takes only a whole path.
    return RunProcess(OMBREL_CMAKE_COMMAND,
                      {"--install", OMBREL_BUILD_DIR, "--prefix", QDir(sandbox.Path("")).absoluteFilePath(prefix)},
                      environment, sandbox.Path(""));
}

namespace {

QStringList CMakeInstallCommand(const UninstallSandbox&, const QString& prefix)
{
    return {OMBREL_CMAKE_COMMAND, "--install", OMBREL_BUILD_DIR, "--prefix", prefix};
}

// The checkout's scripts/install.sh with the prefix, the checkout made; nothing when it
// cannot be.
QStringList ScriptInstallCommand(const UninstallSandbox& sandbox, const QString& prefix)
{
    if (!CopyInstallScripts(sandbox.MakeFolder("checkout")))
        return {};
    for (const char* standIn : {"install-deps.sh", "build.sh"}) {
        QFile file(sandbox.Path(QStringLiteral("checkout/scripts/") + standIn));
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0)
            return {};
    }
    for (const char* program : {"install.sh", "install-owners-stage.sh", "install-deps.sh", "build.sh"})
        QFile::setPermissions(sandbox.Path(QStringLiteral("checkout/scripts/") + program),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!sandbox.Exists("checkout/build"))
        sandbox.MakeLink("checkout/build", OMBREL_BUILD_DIR);
    return {sandbox.Path("checkout/scripts/install.sh"), "--prefix", prefix};
}

} // namespace

bool CopyInstallScripts(const QString& checkout)
{
    QDir().mkpath(checkout + "/scripts");
    QDir().mkpath(checkout + "/cmake");
    for (const char* copied : {"scripts/install.sh", "scripts/stoppable-step.sh", "scripts/install-owners-stage.sh",
                               "cmake/InstallPlaceCheck.cmake", "cmake/MoveUserSettingsOutOfProgramFolder.cmake"}) {
        QFile::remove(checkout + "/" + copied);
        if (!QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/") + copied, checkout + "/" + copied))
            return false;
    }
    return true;
}

FinishedProcess InstallBuildWithScript(const UninstallSandbox& sandbox, const QString& prefix, const QString& destdir)
{
    const QStringList command = ScriptInstallCommand(sandbox, prefix);
    if (command.isEmpty())
        return {-2, "cannot make the checkout of scripts/install.sh in the sandbox"};
    QProcessEnvironment environment = InstallEnvironment();
    if (!destdir.isEmpty())
        environment.insert("DESTDIR", sandbox.Path(destdir));
    return RunProcess(command.first(), command.mid(1), environment, sandbox.Path(""));
}

const InstallWay InstallWays[2] = {
    {"cmake --install", [](const UninstallSandbox& sandbox, const QString& prefix) { return InstallBuild(sandbox, prefix); },
     CMakeInstallCommand, SIGINT},
    {"scripts/install.sh",
     [](const UninstallSandbox& sandbox, const QString& prefix) { return InstallBuildWithScript(sandbox, prefix); },
     ScriptInstallCommand, SIGTERM},
};

void InstallUninstallerAlone(const UninstallSandbox& sandbox, const QStringList& files, const QString& pluginFolder)
{
    InstallationRecord record;
    record.format = InstallationKey::FormatWithIdentities;
    record.product = "Ombrel";
    record.prefix = sandbox.Path("prefix");
    record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
    sandbox.MakeFolder("prefix/lib/Caskel/Ombrel");
    // The programs are this build's own files under another name where the file system
    // allows (what removes them removes that name only), and their identities are worked
    // out once: many runs install them again.
    static QHash<QString, QString> builtIdentities;
    for (const char* program : {"brevane-uninstall", "brevane-uninstall-user"}) {
        const QString built = QStringLiteral(OMBREL_BUILD_DIR "/src/uninstaller/") + program;
        const QString installed = sandbox.Path("prefix/lib/Caskel/Ombrel/" + QString::fromLatin1(program));
        if (!QFile::exists(built))
            continue;
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(installed).constData()) != 0
            && !QFile::copy(built, installed))
            continue;
        if (!builtIdentities.contains(built))
            builtIdentities.insert(built, FileIdentity::OfPath(built));
        record.files.append(installed);
        record.identities.insert(installed, builtIdentities.value(built));
    }
    sandbox.MakeLink("prefix/bin/brevane-uninstall", "../lib/Caskel/Ombrel/brevane-uninstall");
    record.shortcuts = {{"Uninstall", sandbox.Path("prefix/bin/brevane-uninstall")}};
    for (const QString& file : files + QStringList("prefix/bin/brevane-uninstall")) {
        record.files.append(sandbox.Path(file));
        record.identities.insert(sandbox.Path(file), FileIdentity::OfPath(sandbox.Path(file)));
    }
    record.Write(sandbox.Path("prefix/etc/xdg"));
    if (!pluginFolder.isEmpty())
        SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg"))
            .WriteRegistryText(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation/hosts/Editor",
                               "PluginPath", sandbox.Path(pluginFolder));
}

QProcessEnvironment UnattendedEnvironment(const QList<QPair<QString, QString>>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        environment.insert(name, qEnvironmentVariable(name));
    // The uninstaller's user's part becomes whoever started it: this process, unless a test
    // says otherwise, whatever terminal or sudo the tests themselves run from.
    environment.remove("PKEXEC_UID");
    environment.insert("SUDO_UID", QString::number(::getuid()));
    environment.insert("SUDO_GID", QString::number(::getgid()));
    for (const auto& variable : variables)
        environment.insert(variable.first, variable.second);
    environment.insert("BREVANE_UNINSTALL_UNATTENDED", "1");
    return environment;
}

QProcessEnvironment StartedBy(const Account& account, const QList<QPair<QString, QString>>& variables)
{
    return UnattendedEnvironment(QList<QPair<QString, QString>>{{"SUDO_UID", QString::number(account.user)},
                                                                {"SUDO_GID", QString::number(account.group)}}
                                 + variables);
}

FinishedProcess RunInstalledUninstaller(const UninstallSandbox& sandbox, const QStringList& arguments,
                                        const QProcessEnvironment& environment)
{
    return RunProcess(sandbox.Path("prefix/bin/brevane-uninstall"), arguments, environment);
}

// The switch holds for a PID namespace of its own, which gets a /proc of its own too: a
// sandbox started in it (bubblewrap) reads its own process there, and where the namespace
// around it is not the machine's first (a check run in a container), the /proc left from
// outside names other processes, or none.
QStringList WithNoProgramFromMemory(const QStringList& command)
{
    return QStringList{"unshare", "--pid", "--fork", "--mount-proc", "--", "sh", "-c", "echo 2 >/proc/sys/vm/memfd_noexec && exec \"$@\"",
                       "sh"}
           + command;
}

const char* const NoProgramFromMemoryNeeds =
    "needs root and a kernel that can refuse to start programs from memory (6.3 or later)";

bool CanLockAway()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable("bwrap").isEmpty();
}

bool CanRaceAsAUser()
{
    return CanLockAway() && Nobody().user != 0;
}

namespace {

// The folders between /tmp and the sandbox (the temporary folder of the run may lie deeper
// than /tmp), made again in the private /tmp with the modes they have: bubblewrap would make
// them for root alone, and the user a test races the uninstaller with could not pass them.
QStringList FoldersUpToTheSandbox(const UninstallSandbox& sandbox)
{
    QStringList made;
    const QString path = sandbox.Path("");
    for (int end = path.indexOf('/', 5); path.startsWith("/tmp/") && end > 0; end = path.indexOf('/', end + 1)) {
        const QString folder = path.left(end);
        const struct stat status = StatusOf(folder);
        made += {"--perms", QString::number(status.st_mode & 07777, 8), "--dir", folder};
    }
    return made;
}

} // namespace

QStringList LockedAwayCommand(const UninstallSandbox& sandbox, const QStringList& arguments,
                              const QList<QPair<QString, QString>>& mounts)
{
    // The sandbox lies in /tmp: the private /tmp comes first, the sandbox over it.
    QStringList wrapped = {QStandardPaths::findExecutable("bwrap"), "--die-with-parent", "--unshare-pid", "--ro-bind", "/", "/",
                           "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"};
    wrapped += FoldersUpToTheSandbox(sandbox);
    wrapped += {"--bind", sandbox.Path(""), sandbox.Path("")};
    for (const auto& mount : mounts)
        wrapped += {"--bind", sandbox.Path(mount.first),
                    mount.second.startsWith('/') ? mount.second : sandbox.Path(mount.second)};
    wrapped += {"--", sandbox.Path("prefix/bin/brevane-uninstall")};
    return wrapped + arguments;
}

FinishedProcess RunLockedAway(const UninstallSandbox& sandbox, const QStringList& arguments,
                              const QProcessEnvironment& environment, const QList<QPair<QString, QString>>& mounts,
                              int longest)
{
    const QStringList command = LockedAwayCommand(sandbox, arguments, mounts);
    return RunProcess(command.first(), command.mid(1), environment, QString(), longest);
}

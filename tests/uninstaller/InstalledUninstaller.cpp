#include "InstalledUninstaller.h"

#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

#include "UninstallSandbox.h"

namespace {

// Generous: an install copies the whole build; an uninstall takes well under a second.
constexpr int LongestRun = 120000;

} // namespace

FinishedProcess RunProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& workingFolder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(LongestRun)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAll())};
}

FinishedProcess InstallBuild(const UninstallSandbox& sandbox, const QString& prefix, const QString& destdir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DESTDIR");
    if (!destdir.isEmpty())
        environment.insert("DESTDIR", sandbox.Path(destdir));
    return RunProcess(OMBREL_CMAKE_COMMAND, {"--install", OMBREL_BUILD_DIR, "--prefix", prefix}, environment,
                      sandbox.Path(""));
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

FinishedProcess RunInstalledUninstaller(const UninstallSandbox& sandbox, const QStringList& arguments,
                                        const QProcessEnvironment& environment)
{
    return RunProcess(sandbox.Path("prefix/bin/brevane-uninstall"), arguments, environment);
}

bool CanLockAway()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable("bwrap").isEmpty();
}

QStringList LockedAwayCommand(const UninstallSandbox& sandbox, const QStringList& arguments,
                              const QList<QPair<QString, QString>>& mounts)
{
    // The sandbox lies in /tmp: the private /tmp comes first, the sandbox over it.
    QStringList wrapped = {QStandardPaths::findExecutable("bwrap"), "--die-with-parent", "--ro-bind", "/", "/",
                           "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "--bind", sandbox.Path(""),
                           sandbox.Path("")};
    for (const auto& mount : mounts)
        wrapped += {"--bind", sandbox.Path(mount.first),
                    mount.second.startsWith('/') ? mount.second : sandbox.Path(mount.second)};
    wrapped += {"--", sandbox.Path("prefix/bin/brevane-uninstall")};
    return wrapped + arguments;
}

FinishedProcess RunLockedAway(const UninstallSandbox& sandbox, const QStringList& arguments,
                              const QProcessEnvironment& environment, const QList<QPair<QString, QString>>& mounts)
{
    const QStringList command = LockedAwayCommand(sandbox, arguments, mounts);
    return RunProcess(command.first(), command.mid(1), environment);
}

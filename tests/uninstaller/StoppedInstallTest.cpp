#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <signal.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

// An install that stops halfway (Ctrl-C, a TERM to scripts/install.sh, a full disk) left what
// it had written with no record and no uninstaller, and nothing said; installed again and
// uninstalled, the folders the stopped install made stayed, unnamed, after "Uninstall Complete".

namespace {

// What the uninstall leaves of an installation: its record, the record's folders, and the
// share folder the sandbox made before the install.
const char* const RecordAlone = "etc etc/xdg etc/xdg/Caskel share";

// The command lines of the processes still running that name the place.
QStringList ProcessesNaming(const QString& place)
{
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/" + pid + "/cmdline");
        if (!pid.front().isDigit() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll().replace('\0', ' ');
        if (line.contains(QFile::encodeName(place)))
            found.append(QString::fromLocal8Bit(line));
    }
    return found;
}

// Starts an install of the way into the sandbox's prefix, waits for place (relative to the
// prefix) to appear, and stops it as a user would; answers what it printed once it has ended.
QString InstallStoppedAt(const UninstallSandbox& sandbox, const InstallWay& way, const QString& place)
{
    const QStringList command = way.command(sandbox, sandbox.Path("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.setProcessEnvironment(InstallEnvironment());
    install.setWorkingDirectory(sandbox.Path(""));
    install.start(command.first(), command.mid(1));
    EXPECT_TRUE(install.waitForStarted()) << command.join(' ').toStdString();
    const QString awaited = sandbox.Path("prefix/" + place);
    while (install.state() == QProcess::Running && !QFileInfo::exists(awaited) && !QFileInfo(awaited).isSymLink())
        install.waitForFinished(1);
    if (install.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(install.processId()), way.stop);
    install.waitForFinished(LongestRun);
    return QString::fromLocal8Bit(install.readAll());
}

// Stopped by a signal at each of its steps, either way of installing leaves a record of what it
// wrote (before it writes anything), and no process of it carries on once it has ended. Where
// the uninstaller was installed already (it comes first), it removes everything but the record;
// installed again and uninstalled, nothing stays but the record either.
TEST(StoppedInstall, AnInstallStoppedAtAnyStepLeavesNothingItsUninstallerCannotRemove)
{
    struct Step
    {
        const char* appeared; // relative to the prefix
        bool uninstallerThere;
    };
    const Step steps[] = {
        {"etc/xdg/Caskel/Ombrel.conf", false},
        {"lib/Caskel/Ombrel/share/Caskel/Ombrel", false},
        {"lib/Caskel/Ombrel/ombrel", true},
        {"share/applications", true},
    };
    for (const InstallWay& way : InstallWays) {
        for (const Step& step : steps) {
            for (const bool again : {false, true}) {
                if (!again && !step.uninstallerThere)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 stopped by signal %2 once %3 appeared, %4")
                                 .arg(QLatin1String(way.name))
                                 .arg(way.stop)
                                 .arg(QLatin1String(step.appeared),
                                      again ? "installed again and uninstalled" : "uninstalled")
                                 .toStdString());
                UninstallSandbox sandbox;

                const QString stopped = InstallStoppedAt(sandbox, way, step.appeared);

                EXPECT_EQ(ProcessesNaming(sandbox.Path("prefix")).join('\n').toStdString(), "")
                    << stopped.toStdString();
                EXPECT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf")) << stopped.toStdString();
                if (again) {
                    const FinishedProcess install = way.install(sandbox, sandbox.Path("prefix"));
                    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
                } else {
                    ASSERT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << stopped.toStdString();
                }
                const FinishedProcess uninstall = RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment());

                EXPECT_EQ(uninstall.exitCode, 0) << stopped.toStdString() << uninstall.output.toStdString();
                EXPECT_EQ(FilesBelow(sandbox.Path("prefix")).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
                EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), RecordAlone)
                    << uninstall.output.toStdString();
            }
        }
    }
}

// A prefix on a file system too small for the program (a few tens of MB): the install stops
// with the disk full, having recorded beforehand what it is to write and installed its
// uninstaller first, which removes everything but the record.
TEST(StoppedInstall, AnInstallOntoAFullDiskIsRemovedByItsUninstaller)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap, for a small file system of its own";
    UninstallSandbox sandbox;
    const QString prefix = sandbox.Path("prefix");
    const QProcessEnvironment environment = UnattendedEnvironment();
    // The record, the program's data and the uninstaller's two programs fit, the program not.
    const qint64 size = QFileInfo(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall").size()
                        + QFileInfo(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall-user").size() + 8 * 1024 * 1024;
    ASSERT_LT(size, QFileInfo(OMBREL_BUILD_DIR "/src/host/ombrel").size()) << "the program is smaller than the rest";
    const QString script = QStringLiteral("'%1' --install '%2' --prefix '%3'; echo \"install ended $?\"; "
                                          "'%3/bin/brevane-uninstall' Ombrel; echo \"uninstall ended $?\"; "
                                          "cd '%3' && find . -mindepth 1 -printf '%y %P\\n' | sort")
                               .arg(OMBREL_CMAKE_COMMAND, OMBREL_BUILD_DIR, prefix);

    const FinishedProcess run =
        RunProcess(QStandardPaths::findExecutable("bwrap"),
                   {"--die-with-parent", "--dev-bind", "/", "/", "--size", QString::number(size), "--tmpfs", prefix,
                    "--", "sh", "-c", script},
                   environment);

    const std::string said = run.output.toStdString();
    EXPECT_TRUE(run.output.contains("\ninstall ended 1\n")) << said;
    EXPECT_TRUE(run.output.contains("uninstall ended 0\n")) << said;
    EXPECT_TRUE(run.output.endsWith("d etc\nd etc/xdg\nd etc/xdg/Caskel\nf etc/xdg/Caskel/Ombrel.conf\n")) << said;
}

} // namespace

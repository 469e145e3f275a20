#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// A user's store with many entries of the older layout: the step that moves them takes a
// while, so a kill that follows the program folder's step lands before the uninstall ends.
void MakeLargeUserStore(const UninstallSandbox& sandbox)
{
    QByteArray store = "[Quindle%203]\n";
    for (int i = 1; i <= 200000; ++i)
        store += "Entry" + QByteArray::number(i) + "=/opt/old/file" + QByteArray::number(i) + ".so\n";
    QFile file(sandbox.MakeFile("home/.config/Brevane/Shared Components.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(store) == store.size());
}

// The uninstall is killed once the program folder's step has removed the program, in it or
// in a later step: an uninstaller is left to run again, and that run finishes the job,
// leaving only the installation record.
TEST(KilledUninstall, ASecondRunFinishesWhatAKilledOneLeft)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    MakeLargeUserStore(sandbox);

    QProcess first;
    const QStringList command = LockedAwayCommand(sandbox, {"Ombrel"});
    first.setProcessEnvironment(UnattendedEnvironment());
    first.start(command.first(), command.mid(1));
    ASSERT_TRUE(first.waitForStarted());
    // Polled: the moment the program folder's step has removed the program, the run is
    // killed, in that step or in one after it.
    while (sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel") && !first.waitForFinished(0))
        QThread::yieldCurrentThread();
    first.kill();
    first.waitForFinished();
    ASSERT_EQ(first.exitStatus(), QProcess::CrashExit) << "the run ended before it could be killed";

    EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
    EXPECT_TRUE(QFileInfo::exists(sandbox.Path("prefix/bin/brevane-uninstall")))
        << FilesBelow(sandbox.Path("prefix")).join('\n').toStdString();
    const FinishedProcess second = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
}

// The uninstall is killed in the instant between naming the record's replacement and renaming
// it over the record (strace kills it at the rename). The replacement is left beside the
// record, but so is an uninstaller to run again: the next run removes the replacement and
// finishes the job.
TEST(KilledUninstall, AKillInTheRecordsReplacementIsCleanedUpByTheNextRun)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "needs strace";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString records = sandbox.Path("prefix/etc/xdg/Caskel");
    QStringList command = LockedAwayCommand(sandbox, {"Ombrel"});
    const int program = command.indexOf("--") + 1;
    command = command.mid(0, program)
              + QStringList{strace, "-qq", "-o", "/dev/null", "-e", "trace=renameat,renameat2", "-e",
                            "inject=renameat,renameat2:signal=KILL"}
              + command.mid(program);

    const FinishedProcess killed = RunProcess(command.first(), command.mid(1), UnattendedEnvironment());

    const QStringList left =
        QDir(records).entryList({".Ombrel.conf.rewrite-*"}, QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_EQ(left.size(), 1) << "the kill did not land between naming and renaming: " << killed.output.toStdString();
    EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << FilesBelow(sandbox.Path("prefix")).join('\n').toStdString();

    const FinishedProcess second = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(QDir(records).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList("Ombrel.conf"));
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
}

} // namespace

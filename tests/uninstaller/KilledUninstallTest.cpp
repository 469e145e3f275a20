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

// The uninstall is killed around the record's replacement (strace kills it at a call of the
// replacement's): in the instant between naming the replacement and renaming it over the record,
// where the replacement is left beside the record, and just after the rename, once the record no
// longer names the folders the install made but those that hold the uninstaller. Either way an
// uninstaller is left to run again, and the next run removes the replacement and every folder
// the install made, and says it is complete only then.
TEST(KilledUninstall, AKillAroundTheRecordsReplacementIsFinishedByTheNextRun)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "needs strace";
    const struct
    {
        const char* name;
        const char* calls;
        const char* kill; // strace's injection: the call the kill lands on, and which of them
        int replacementsLeft;
    } cases[] = {
        {"between naming the replacement and renaming it", "renameat,renameat2", "renameat,renameat2:signal=KILL", 1},
        // The replacement is synced before it is named, and its folder once it is renamed.
        {"just after the rename", "fsync", "fsync:signal=KILL:when=2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        const QString records = sandbox.Path("prefix/etc/xdg/Caskel");
        QStringList command = LockedAwayCommand(sandbox, {"Ombrel"});
        const int program = command.indexOf("--") + 1;
        command = command.mid(0, program)
                  + QStringList{strace, "-qq", "-o", "/dev/null", "-e", QStringLiteral("trace=") + c.calls, "-e",
                                QStringLiteral("inject=") + c.kill}
                  + command.mid(program);

        const FinishedProcess killed = RunProcess(command.first(), command.mid(1), UnattendedEnvironment());

        const QStringList left =
            QDir(records).entryList({".Ombrel.conf.rewrite-*"}, QDir::Files | QDir::Hidden | QDir::System);
        ASSERT_NE(killed.exitCode, 0) << "the run was not killed: " << killed.output.toStdString();
        ASSERT_EQ(left.size(), c.replacementsLeft) << killed.output.toStdString();
        ASSERT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << FilesBelow(sandbox.Path("prefix")).join('\n').toStdString();

        const FinishedProcess second = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
        EXPECT_EQ(QDir(records).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList("Ombrel.conf"));
        EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
        EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), "etc etc/xdg etc/xdg/Caskel share")
            << second.output.toStdString();
    }
}

} // namespace

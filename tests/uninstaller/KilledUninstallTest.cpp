#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            files.append(QDir(folder).relativeFilePath(it.filePath()));
    }
    files.sort();
    return files;
}

// A user's store with many entries of the older layout: the step that moves them takes a
// while, long enough to be caught in the middle of it.
void MakeLargeUserStore(const UninstallSandbox& sandbox)
{
    QByteArray store = "[Quindle%203]\n";
    for (int i = 1; i <= 200000; ++i)
        store += "Entry" + QByteArray::number(i) + "=/opt/old/file" + QByteArray::number(i) + ".so\n";
    QFile file(sandbox.MakeFile("home/.config/Brevane/Shared Components.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(store) == store.size());
}

// The uninstall is killed once the program folder is gone (the program itself with it)
// and while a later step works: an uninstaller is left to run again, and that run
// finishes the job, leaving only the installation record.
TEST(KilledUninstall, ASecondRunFinishesWhatAKilledOneLeft)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    MakeLargeUserStore(sandbox);
    const QString program = sandbox.Path("prefix/lib/Caskel/Ombrel/ombrel");
    ASSERT_TRUE(QFileInfo::exists(program));

    QProcess first;
    const QStringList command = LockedAwayCommand(sandbox, {"Ombrel"});
    first.setProcessEnvironment(UnattendedEnvironment());
    first.start(command.first(), command.mid(1));
    ASSERT_TRUE(first.waitForStarted());
    // Polled, as the uninstaller runs in a machine of its own: the moment the program is
    // gone, the run is killed.
    while (QFileInfo::exists(program) && first.state() == QProcess::Running)
        QThread::yieldCurrentThread();
    first.kill();
    first.waitForFinished();
    ASSERT_EQ(first.exitStatus(), QProcess::CrashExit) << "the run ended before it could be killed";

    EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << FilesBelow(sandbox.Path("prefix")).join('\n').toStdString();
    const FinishedProcess second = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
}

} // namespace

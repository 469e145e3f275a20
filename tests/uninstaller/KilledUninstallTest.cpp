#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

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

// The root folder of the uninstaller that bubblewrap started as its child; empty until
// there is one.
QString RootOfTheChild(qint64 wrapper)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(wrapper));
    if (!children.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray child = children.readAll().trimmed().split(' ').value(0);
    return child.isEmpty() ? QString() : QStringLiteral("/proc/%1/root").arg(QString::fromLatin1(child));
}

// Whether the uninstaller works on the user's store: its private copy lies in its own /tmp.
bool WorksOnTheStore(qint64 wrapper)
{
    const QString root = RootOfTheChild(wrapper);
    return !root.isEmpty() && !QDir(root + "/tmp").entryList({"brevane-uninstall-*"}, QDir::Dirs).isEmpty();
}

// The uninstall is killed once the program folder's step is done and while a later step
// works: an uninstaller is left to run again, and that run finishes the job, leaving only
// the installation record.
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
    // Polled, as the uninstaller runs in a machine of its own: the moment it works on the
    // user's store, the run is killed.
    while (!WorksOnTheStore(first.processId()) && first.state() == QProcess::Running)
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

} // namespace

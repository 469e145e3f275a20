#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");

// A folder of the user's inside the program folder, in which the user exchanges pairs of
// entries, over and over: a folder that asks for its owner's write permission back (and
// for set-id bits) and a hard link to root's file that the user may write.
struct Exchange
{
    QByteArray folder;
    QByteArray target;
};
constexpr int ExchangedPairs = 64;

void Restore(const QByteArray& a, const QByteArray& b, const QByteArray& target)
{
    struct stat first = {};
    struct stat second = {};
    const bool hasFirst = ::lstat(a.constData(), &first) == 0;
    const bool hasSecond = ::lstat(b.constData(), &second) == 0;
    const bool hasFolder = (hasFirst && S_ISDIR(first.st_mode)) || (hasSecond && S_ISDIR(second.st_mode));
    const QByteArray& missing = hasFirst ? b : a;
    if (hasFirst && hasSecond)
        return;
    if (hasFolder) {
        ::link(target.constData(), missing.constData());
    } else if (::mkdir(missing.constData(), 0077) == 0) {
        ::chmod(missing.constData(), 06077);
    }
}

void ExchangeForever(const void* context)
{
    const Exchange& exchange = *static_cast<const Exchange*>(context);
    for (;;) {
        for (int i = 0; i < ExchangedPairs; ++i) {
            const QByteArray a = exchange.folder + "/a" + QByteArray::number(i);
            const QByteArray b = exchange.folder + "/b" + QByteArray::number(i);
            if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) != 0)
                Restore(a, b, exchange.target);
        }
    }
}

// While root's uninstaller gives the folders it removes their owner's permissions back, a
// user swaps folders of theirs for hard links to root's file: the file keeps its mode and
// never becomes a set-user-id program of root's. The race is run many times, each with many
// swapping entries, so that a check by name followed by a change by name is caught.
TEST(RootAmongUsers, PermissionsGoOnlyToTheFolderThatWasChecked)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    constexpr int Runs = 20;
    int hits = 0;
    for (int run = 0; run < Runs; ++run) {
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
        const QString target = sandbox.MakeFile("root-files/writable-by-all");
        ::chmod(QFile::encodeName(target).constData(), 0666);
        const QString folder = sandbox.MakeFolder("prefix/lib/Caskel/Ombrel/shared");
        ASSERT_TRUE(GiveTo(folder, Nobody()));
        const Exchange exchange = {QFile::encodeName(folder), QFile::encodeName(target)};
        const pid_t user = StartAs(Nobody(), ExchangeForever, &exchange);

        const FinishedProcess uninstall = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());
        ::kill(user, SIGKILL);
        ::waitpid(user, nullptr, 0);

        EXPECT_NE(uninstall.exitCode, -2) << uninstall.output.toStdString();
        const struct stat status = StatusOf(target);
        if ((status.st_mode & 07777) != 0666 || status.st_uid != 0)
            ++hits;
    }
    std::printf("root's file changed in %d of %d runs\n", hits, Runs);
    EXPECT_EQ(hits, 0);
}

// A user's folder inside the program folder may hold another user's folder, moved there
// within one file system: root leaves the user's folder whole, names it once as left, and
// says the uninstall failed.
TEST(RootAmongUsers, AUsersFolderInTheProgramFolderIsLeftWhole)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString folder = sandbox.MakeFolder("prefix/lib/Caskel/Ombrel/users");
    const QString othersFile = sandbox.MakeFile("prefix/lib/Caskel/Ombrel/users/moved/photo.jpg");
    ASSERT_TRUE(GiveTo(folder, Nobody()));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_TRUE(QFile::exists(othersFile)) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_EQ(run.output.split('\n').filter(QStringLiteral("left '%1'").arg(folder)).size(), 1)
        << run.output.toStdString();
    RunProcess("rm", {"-rf", folder}, QProcessEnvironment::systemEnvironment());
}

// A record that a user could have written (the record, or a folder above it, the user's
// or writable by others) is not believed: nothing at all changes, and the message says
// why, whatever the user wrote into it.
TEST(RootAmongUsers, ARecordOthersCouldWriteRemovesNothing)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* name;
        const char* place;
        bool toTheUser;
        mode_t mode; // 0: unchanged
    };
    const Case cases[] = {
        {"the record belongs to a user", "prefix/etc/xdg/Caskel/Ombrel.conf", true, 0},
        {"anyone may write the record", "prefix/etc/xdg/Caskel/Ombrel.conf", false, 0666},
        {"its folder belongs to a user", "prefix/etc/xdg/Caskel", true, 0},
        {"a folder above it may be written by its group", "prefix/etc", false, 0775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        sandbox.MakeFile("prefix/bin/otherprog");
        sandbox.MakeFile("prefix/etc/secret.key");
        // What the user wrote into it: a record of the oldest kind, which keeps no
        // identities, with other programs' files among its own.
        SettingsRegistry system(QString(), sandbox.Path("prefix/etc/xdg"));
        system.DeleteRegistryTree(RegistryRoot::LocalMachine, Installation, "identities");
        system.DeleteRegistryValue(RegistryRoot::LocalMachine, Installation, "Format");
        system.WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/files", "9001",
                                 sandbox.Path("prefix/bin/otherprog"));
        system.WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/files", "9002",
                                 sandbox.Path("prefix/etc/secret.key"));
        // And the user's own store names them as Ombrel's shared-component files.
        const QString componentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3/Ombrel");
        sandbox.Registry().WriteRegistryText(RegistryRoot::CurrentUser, componentFiles, "1",
                                             sandbox.Path("prefix/bin/otherprog"));
        sandbox.Registry().WriteRegistryText(RegistryRoot::CurrentUser, componentFiles, "2",
                                             sandbox.Path("prefix/etc/secret.key"));
        if (c.toTheUser) {
            ASSERT_TRUE(GiveTo(sandbox.Path(c.place), Nobody()));
        }
        // A group that may write holds others than root: the group nogroup, never root's own.
        if ((c.mode & S_IWGRP) != 0) {
            ASSERT_EQ(::chown(QFile::encodeName(sandbox.Path(c.place)).constData(), 0, Nobody().group), 0);
        }
        if (c.mode != 0)
            ::chmod(QFile::encodeName(sandbox.Path(c.place)).constData(), c.mode);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(run.exitCode, 5) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("The installation record of Ombrel cannot be believed: "))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(sandbox.Path(c.place))) << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// Root runs the uninstaller in a user's environment, and the user's data folder is a link
// to root's own folder with a preset in it: the preset is deleted with the user's rights,
// so root's file stays and the failure is named.
TEST(RootAmongUsers, ThePresetGoesWithTheUsersRights)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    const QString preset = "root-data/Adobe/Lightroom/External Editor Presets/Ombrel.lrtemplate";
    sandbox.MakeFile(preset);
    ASSERT_TRUE(QDir(sandbox.Path("home/.local/share")).removeRecursively());
    sandbox.MakeLink("home/.local/share", sandbox.Path("root-data"));
    for (const char* place : {"home", "home/.local", "home/.local/share", "home/.config"})
        ASSERT_TRUE(GiveTo(sandbox.Path(place), Nobody()));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_TRUE(sandbox.Exists(preset)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Lightroom preset: ")) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
}

} // namespace

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");

// The record of an older installation, which kept neither a manifest nor what its files were.
void MakeRecordOlder(const UninstallSandbox& sandbox)
{
    SettingsRegistry system(QString(), sandbox.Path("prefix/etc/xdg"));
    for (const char* subkey : {"files", "identities"})
        system.DeleteRegistryTree(RegistryRoot::LocalMachine, Installation, subkey);
    system.DeleteRegistryValue(RegistryRoot::LocalMachine, Installation, "Format");
}

// The shared data location holds a real folder instead of the install's link, with a
// user's photos, manuals and looks in it, all of them the user nobody's; the record is an
// older one, which cannot tell any of them from what the install wrote. Whether
// the folder is the user's or root's, nothing of the user's goes, and each is named.
TEST(UsersFiles, AUsersFilesInTheSharedDataFolderStay)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    const char* const photos[] = {"Album.pdf", "Guide.pdf", "Summer/beach.jpg", "Summer/dune.png",
                                  "Looks/Mine.f1s", "Looks/Warm.jpeg"};
    for (const bool folderIsTheUsers : {true, false}) {
        SCOPED_TRACE(folderIsTheUsers ? "the folder is the user's" : "the folder is root's");
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        MakeRecordOlder(sandbox);
        const QString folder = sandbox.Path("prefix/share/Caskel/Ombrel");
        // The install puts nothing there.
        ASSERT_FALSE(QFileInfo(folder).isSymLink());
        for (const char* photo : photos) {
            const QString path = sandbox.MakeFile(QStringLiteral("prefix/share/Caskel/Ombrel/") + photo);
            ASSERT_TRUE(GiveTo(path, Nobody()));
        }
        for (const char* subfolder : {"", "/Summer", "/Looks"}) {
            if (folderIsTheUsers || *subfolder) {
                ASSERT_TRUE(GiveTo(folder + subfolder, Nobody()));
            }
        }
        const QStringList before = sandbox.Snapshot().filter("prefix/share/Caskel/Ombrel/");

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(sandbox.Snapshot().filter("prefix/share/Caskel/Ombrel/").join('\n').toStdString(),
                  before.join('\n').toStdString())
            << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("Shared data files: ")) && run.output.contains(folder))
            << run.output.toStdString();
        for (const QString& line : run.output.split('\n')) {
            EXPECT_FALSE(line.startsWith("  " + folder + "/") || line.startsWith(QStringLiteral("\u2022 ") + folder + "/"))
                << line.toStdString();
        }
    }
}

// The user's settings folder (XDG_CONFIG_HOME) names a store of root's: through a link of
// the user's that a cleaned path does not show, or plainly another installation's
// system-wide store. The user's store is changed only as the user, and root's stores keep
// their bytes and their owner.
TEST(UsersFiles, TheUsersSettingsFolderNeverLeadsRootAnywhere)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    const QByteArray store = "[Quindle%203]\nLegacy=/opt/old/legacy.so\nOmbrel\\1=/opt/old/ombrel.so\n";
    struct Case
    {
        const char* name;
        const char* settingsFolder; // relative to the sandbox
        const char* usersStore;     // where the settings folder leads; empty: nowhere of the user's
    };
    const Case cases[] = {
        // home/lnk leads to home/deep/a, so the system finds home/root-store where a
        // cleaned path reads root-store.
        {"a link of the user's climbed out of", "home/lnk/../../root-store", "home/root-store"},
        {"another installation's system-wide store", "other/etc/xdg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
        for (const char* rootStore : {"root-store", "other/etc/xdg"}) {
            QFile file(sandbox.MakeFile(QString::fromLatin1(rootStore) + "/Brevane/Shared Components.conf"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(store) == store.size());
        }
        sandbox.MakeFolder("home/deep/a");
        sandbox.MakeLink("home/lnk", "deep/a");
        const QString usersStore = QString::fromLatin1(c.usersStore) + "/Brevane/Shared Components.conf";
        if (*c.usersStore) {
            QFile file(sandbox.MakeFile(usersStore));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(store) == store.size());
            file.close();
            for (const QString& place : {QString::fromLatin1(c.usersStore), QString::fromLatin1(c.usersStore) + "/Brevane",
                                         usersStore})
                ASSERT_TRUE(GiveTo(sandbox.Path(place), Nobody()));
        }
        for (const char* place : {"home", "home/lnk", "home/deep", "home/deep/a"})
            ASSERT_TRUE(GiveTo(sandbox.Path(place), Nobody()));

        const FinishedProcess run = RunLockedAway(
            sandbox, {"Ombrel"}, StartedBy(Nobody(), {{"XDG_CONFIG_HOME", sandbox.Path(c.settingsFolder)}}));

        EXPECT_NE(run.exitCode, -2) << run.output.toStdString();
        for (const char* rootStore : {"root-store", "other/etc/xdg"}) {
            const QString path = sandbox.Path(QString::fromLatin1(rootStore) + "/Brevane/Shared Components.conf");
            EXPECT_EQ(BytesOf(path).toStdString(), store.toStdString()) << rootStore << "\n" << run.output.toStdString();
            EXPECT_EQ(StatusOf(path).st_uid, 0u) << rootStore;
        }
        if (*c.usersStore) {
            EXPECT_EQ(StatusOf(sandbox.Path(usersStore)).st_uid, Nobody().user) << run.output.toStdString();
            EXPECT_TRUE(BytesOf(sandbox.Path(usersStore)).contains("Tessary%203\\Legacy=")) << run.output.toStdString();
        }
    }
}

// Plain sudo and pkexec hand root's HOME on (/root) and no folders of the user's: the user's
// part, once it is the user, works in the user's own home from the user database, where the
// user may; in root's it could only fail and call the uninstall unfinished.
TEST(UsersFiles, ThroughPlainSudoTheUsersPartWorksInTheUsersOwnHome)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString rootsHome = sandbox.MakeFolder("root");
    ASSERT_EQ(::chmod(QFile::encodeName(rootsHome).constData(), 0700), 0);
    QProcessEnvironment environment = StartedBy(Nobody(), {{"HOME", rootsHome}});
    for (const char* usersFolder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.remove(usersFolder);

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, environment);

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(rootsHome)) << run.output.toStdString();
}

} // namespace

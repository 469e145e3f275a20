#include <QFile>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// A folder mounted inside the installation (the user's photos bound into the program
// folder and into a subfolder of the shared data) is someone else's: the uninstall
// leaves it whole, names it, and removes the rest.
TEST(MountedFolder, DeletionNeverEntersAnotherMount)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    sandbox.MakeFile("home/Pictures/beach.jpg");
    sandbox.MakeFile("home/Pictures/Look.f1s");
    sandbox.MakeFile("home/Pictures/Summer/dune.png");
    sandbox.MakeFolder("prefix/lib/Caskel/Ombrel/Pictures");
    // A shared data folder of a site's own making, not the install's link.
    ASSERT_TRUE(QFile::remove(sandbox.Path("prefix/share/Caskel/Ombrel")));
    sandbox.MakeFolder("prefix/share/Caskel/Ombrel/Photos");
    const QStringList photos = sandbox.Snapshot().filter("home/Pictures");

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                                              {{"home/Pictures", "prefix/lib/Caskel/Ombrel/Pictures"},
                                               {"home/Pictures", "prefix/share/Caskel/Ombrel/Photos"}});

    EXPECT_EQ(sandbox.Snapshot().filter("home/Pictures"), photos);
    for (const char* mounted : {"prefix/lib/Caskel/Ombrel/Pictures", "prefix/share/Caskel/Ombrel/Photos"}) {
        EXPECT_TRUE(run.output.contains(
            QStringLiteral("left '%1': another file system is mounted there").arg(sandbox.Path(mounted))))
            << run.output.toStdString();
    }
    EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall"));
}

// The shared data folder itself is a user's photos bound into its place, and the record
// is an older one, which cannot tell the install's files from others: the mount is not
// the shared data folder, so nothing in it is touched.
TEST(MountedFolder, AMountInTheSharedDataFoldersPlaceIsLeftWhole)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    SettingsRegistry system(QString(), sandbox.Path("prefix/etc/xdg"));
    const QString installation = QStringLiteral("Software/Caskel/Ombrel/installation");
    for (const char* subkey : {"files", "identities"})
        system.DeleteRegistryTree(RegistryRoot::LocalMachine, installation, subkey);
    system.DeleteRegistryValue(RegistryRoot::LocalMachine, installation, "Format");
    for (const char* photo : {"home/Pictures/Album.pdf", "home/Pictures/Summer/beach.jpg",
                              "home/Pictures/Summer/dune.png", "home/Pictures/Looks/Mine.f1s"})
        sandbox.MakeFile(photo);
    ASSERT_TRUE(QFile::remove(sandbox.Path("prefix/share/Caskel/Ombrel")));
    sandbox.MakeFolder("prefix/share/Caskel/Ombrel");
    const QStringList photos = sandbox.Snapshot().filter("home/Pictures");

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                                              {{"home/Pictures", "prefix/share/Caskel/Ombrel"}});

    EXPECT_EQ(sandbox.Snapshot().filter("home/Pictures"), photos) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("left '%1': another file system is mounted there")
                                        .arg(sandbox.Path("prefix/share/Caskel/Ombrel"))))
        << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
}

// A file system is mounted on a folder the install made: on share/applications, which holds
// the product's launcher link, now hidden below the mount; or on share/icons, whose disk holds
// empty folders in the places of the made folders below it (hicolor/48x48/apps). The folder
// stays with the mount and is named, nothing on the mounted disk is removed however empty, and
// the status says that something stayed.
TEST(MountedFolder, AMountOnAFolderTheInstallMadeIsNamed)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    for (const char* folder : {"share/applications", "share/icons"}) {
        SCOPED_TRACE(folder);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        const QString mountedOn = QStringLiteral("prefix/") + folder;
        ASSERT_TRUE(sandbox.Exists(mountedOn));
        sandbox.MakeFile("outside/disk/notes.txt");
        sandbox.MakeFolder("outside/disk/hicolor/48x48/apps");
        const QStringList disk = sandbox.Snapshot().filter("outside/disk");

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{"outside/disk", mountedOn}});

        EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(
            QStringLiteral("left '%1': another file system is mounted there").arg(sandbox.Path(mountedOn))))
            << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("brevane-uninstall: Uninstall Complete")) << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot().filter("outside/disk").join('\n').toStdString(), disk.join('\n').toStdString())
            << run.output.toStdString();
    }
}

} // namespace

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

// The folders the sandbox's record names as made by the install.
QStringList FoldersMade(const UninstallSandbox& sandbox)
{
    return InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg")), "Ombrel").folders;
}

// The text of the link at path, as it was written.
QString LinkText(const QString& path)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length > 0 ? QFile::decodeName(QByteArray(text, static_cast<int>(length))) : QString();
}

QString LeftBelowMount(const UninstallSandbox& sandbox, const QString& place, const QString& mount)
{
    return QStringLiteral("left '%1': it lies below '%2', where another file system is mounted, which hides it")
        .arg(sandbox.Path(place), sandbox.Path(mount));
}

// A folder mounted inside the installation (the user's photos bound into the program
// folder and into a subfolder of the shared data) is someone else's: the uninstall
// leaves it whole, names the one in the program folder, removes the rest and keeps the
// uninstaller to run again once it is unmounted; nothing in the shared data folder is even
// looked at.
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
    // A shared data folder of a site's own making: the install puts nothing there.
    ASSERT_FALSE(QFileInfo(sandbox.Path("prefix/share/Caskel/Ombrel")).isSymLink());
    sandbox.MakeFolder("prefix/share/Caskel/Ombrel/Photos");
    const QStringList photos = sandbox.Snapshot().filter("home/Pictures");

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                                              {{"home/Pictures", "prefix/lib/Caskel/Ombrel/Pictures"},
                                               {"home/Pictures", "prefix/share/Caskel/Ombrel/Photos"}});

    EXPECT_EQ(sandbox.Snapshot().filter("home/Pictures"), photos);
    EXPECT_TRUE(run.output.contains(QStringLiteral("left '%1': another file system is mounted there")
                                        .arg(sandbox.Path("prefix/lib/Caskel/Ombrel/Pictures"))))
        << run.output.toStdString();
    EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
    EXPECT_TRUE(sandbox.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall"));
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
    ASSERT_FALSE(QFileInfo(sandbox.Path("prefix/share/Caskel/Ombrel")).isSymLink());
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

// A file system is mounted on lib/Caskel, a folder the install made above its program folder,
// holding a folder Ombrel with files of someone else's (and the uninstaller, so that it can
// run from there). The mounts are looked for before any step: the program folder lies below
// this one, so nothing on the mounted disk is touched, the mount is named, and the status says
// that something stayed; the record keeps naming the mount point as a made folder.
TEST(MountedFolder, NothingBelowAMountOnTheWayToAPlaceIsTouched)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString precious = sandbox.MakeFile("outside/disk/Ombrel/precious.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(precious).constData(), 0600), 0);
    sandbox.MakeFile("outside/disk/Ombrel/data/keep.bin");
    for (const char* program : {"brevane-uninstall", "brevane-uninstall-user"})
        ASSERT_TRUE(QFile::copy(sandbox.Path("prefix/lib/Caskel/Ombrel/") + program,
                                sandbox.Path("outside/disk/Ombrel/") + program));
    const QStringList disk = sandbox.Snapshot().filter("outside/disk");

    const FinishedProcess run =
        RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{"outside/disk", "prefix/lib/Caskel"}});

    EXPECT_EQ(sandbox.Snapshot().filter("outside/disk").join('\n').toStdString(), disk.join('\n').toStdString())
        << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("left '%1': another file system is mounted there")
                                        .arg(sandbox.Path("prefix/lib/Caskel"))))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("Uninstall Complete")) << run.output.toStdString();
    EXPECT_TRUE(FoldersMade(sandbox).contains(sandbox.Path("prefix/lib/Caskel")));
}

// Icons below a mount: a disk with copies of the install's icon links mounted on the made
// folder share/icons/hicolor, or share/icons bound onto itself (the same disk, another
// mount). Neither the copies on the mounted disk nor the install's own icons below the mount
// are removed or listed as deleted: each installed icon is named as hidden, and the status
// says that something stayed.
TEST(MountedFolder, IconsBelowAMountAreNamedAndLeft)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    struct Case
    {
        const char* name;
        const char* source;
        const char* mountedOn;
    };
    const Case cases[] = {
        {"a disk of copies on hicolor", "outside/disk", "prefix/share/icons/hicolor"},
        {"icons bound onto themselves", "prefix/share/icons", "prefix/share/icons"},
    };
    const QString icon = QStringLiteral("prefix/share/icons/hicolor/48x48/apps/ombrel.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        const QString target = LinkText(sandbox.Path(icon));
        ASSERT_FALSE(target.isEmpty());
        sandbox.MakeLink("outside/disk/48x48/apps/ombrel.png", target);
        const QStringList disk = sandbox.Snapshot().filter("outside/disk");

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{c.source, c.mountedOn}});

        EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot().filter("outside/disk"), disk) << run.output.toStdString();
        EXPECT_EQ(LinkText(sandbox.Path(icon)), target) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(LeftBelowMount(sandbox, icon, QLatin1String(c.mountedOn))))
            << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("  %1\n").arg(sandbox.Path(icon)))) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("Uninstall Complete")) << run.output.toStdString();
    }
}

// Another file is bound onto the installed program itself, in the program folder: it is named
// as a mount, once, neither it nor the file it hides is removed, and the rest of the program
// folder goes.
TEST(MountedFolder, AFileBoundOntoAnInstalledFileIsLeft)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    sandbox.MakeFile("outside/decoy");
    const QByteArray program = BytesOf(sandbox.Path("prefix/lib/Caskel/Ombrel/ombrel"));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                                              {{"outside/decoy", "prefix/lib/Caskel/Ombrel/ombrel"}});

    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("left '%1': another file system is mounted there")
                                        .arg(sandbox.Path("prefix/lib/Caskel/Ombrel/ombrel"))))
        << run.output.toStdString();
    EXPECT_EQ(run.output.count(QStringLiteral("'%1': ").arg(sandbox.Path("prefix/lib/Caskel/Ombrel/ombrel"))), 1)
        << run.output.toStdString();
    EXPECT_EQ(BytesOf(sandbox.Path("outside/decoy")), QByteArray("outside/decoy"));
    EXPECT_EQ(BytesOf(sandbox.Path("prefix/lib/Caskel/Ombrel/ombrel")), program);
    EXPECT_FALSE(sandbox.Exists("prefix/share/applications/ombrel.desktop")) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("Uninstall Complete")) << run.output.toStdString();
}

// A file system is mounted on share, a folder that was there before the install: it hides
// installed files and every made folder below it. Each hidden file and folder is named, the
// record keeps naming the made folders, and the uninstaller stays, to be run again once the
// disk is unmounted; nothing on the mounted disk is touched.
TEST(MountedFolder, WhatAMountHidesIsNamedAndKept)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    sandbox.MakeFile("outside/disk/notes.txt");
    const QStringList disk = sandbox.Snapshot().filter("outside/disk");
    const QStringList made = FoldersMade(sandbox);
    ASSERT_TRUE(made.contains(sandbox.Path("prefix/share/metainfo")));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{"outside/disk", "prefix/share"}});

    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("left '%1': another file system is mounted there").arg(sandbox.Path("prefix/share"))))
        << run.output.toStdString();
    for (const char* hidden : {"prefix/share/applications/ombrel.desktop", "prefix/share/metainfo",
                               "prefix/share/icons/hicolor/48x48/apps"}) {
        EXPECT_TRUE(run.output.contains(LeftBelowMount(sandbox, QLatin1String(hidden), "prefix/share")))
            << hidden << "\n" << run.output.toStdString();
    }
    EXPECT_EQ(FoldersMade(sandbox).join('\n').toStdString(), made.join('\n').toStdString());
    EXPECT_TRUE(sandbox.Exists("prefix/share/applications/ombrel.desktop"));
    EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << run.output.toStdString();
    EXPECT_TRUE(sandbox.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall")) << run.output.toStdString();
    EXPECT_EQ(sandbox.Snapshot().filter("outside/disk"), disk);
    EXPECT_FALSE(run.output.contains("Uninstall Complete")) << run.output.toStdString();
}

// A made folder that cannot be removed (nobody may remove the entries of the folder above it,
// root included) is named with the reason, and so are the made folders it keeps: the run
// does not end as a complete one.
TEST(MountedFolder, AMadeFolderThatCannotGoIsNamed)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString stuck = sandbox.Path("prefix/share/icons/hicolor/48x48");
    if (!SetFolderStuck(stuck, true))
        GTEST_SKIP() << "the file system keeps no folders that nobody may change";

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    SetFolderStuck(stuck, false);
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("could not delete '%1': ").arg(sandbox.Path("prefix/share/icons/hicolor/48x48/apps"))))
        << run.output.toStdString();
    // The folder nobody may change cannot be removed either; those above it stay for it.
    for (const char* kept : {"prefix/share/icons/hicolor/48x48", "prefix/share/icons/hicolor", "prefix/share/icons"}) {
        EXPECT_TRUE(run.output.contains(QStringLiteral("Uninstaller: could not delete '%1': ").arg(sandbox.Path(kept)))
                    || run.output.contains(QStringLiteral("Uninstaller: left '%1': '").arg(sandbox.Path(kept))))
            << kept << "\n" << run.output.toStdString();
    }
    EXPECT_FALSE(run.output.contains("Uninstall Complete")) << run.output.toStdString();
}

// A file system is mounted on a folder inside the program folder that no recorded place passes
// through. It is found before any step and named there; nothing on it is touched; the program
// folder and the folders the install made above it stay for it and are named; and the uninstaller
// stays with its link, to be run again once it is unmounted.
TEST(MountedFolder, AMountAnywhereInTheProgramFolderIsFoundBeforeAnyStep)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    sandbox.MakeFile("home/Pictures/beach.jpg");
    const QString program = QStringLiteral("prefix/lib/Caskel/Ombrel");
    sandbox.MakeFolder(program + "/extra");
    const QStringList photos = sandbox.Snapshot().filter("home/Pictures");

    const FinishedProcess run =
        RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{"home/Pictures", program + "/extra"}});

    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_EQ(sandbox.Snapshot().filter("home/Pictures"), photos) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("  Mounted file systems: left '%1': another file system is mounted there")
                                        .arg(sandbox.Path(program + "/extra"))))
        << run.output.toStdString();
    const QString staysIn = QStringLiteral("left '%1': '%2' stays in it");
    for (const auto& kept : {std::make_pair(program, program + "/extra"), std::make_pair(QStringLiteral("prefix/lib/Caskel"), program),
                             std::make_pair(QStringLiteral("prefix/lib"), QStringLiteral("prefix/lib/Caskel"))}) {
        EXPECT_TRUE(run.output.contains(staysIn.arg(sandbox.Path(kept.first), sandbox.Path(kept.second))))
            << kept.first.toStdString() << "\n" << run.output.toStdString();
    }
    EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << run.output.toStdString();
    EXPECT_TRUE(sandbox.Exists(program + "/brevane-uninstall")) << run.output.toStdString();
}

// The record lists a place that is no path below the prefix (a relative one) before the
// others: it is refused, and every place after it is still looked at for mounts before any
// step, the made folder share/applications with a disk mounted on it among them.
TEST(MountedFolder, APlaceTheRecordSpellsWronglyHidesNoMountAfterIt)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString records = sandbox.Path("prefix/etc/xdg");
    InstallationRecord record = InstallationRecord::Read(SettingsRegistry(QString(), records), "Ombrel");
    record.files.prepend(QStringLiteral("relative/file"));
    ASSERT_TRUE(record.Write(records));
    sandbox.MakeFile("outside/disk/notes.txt");

    const FinishedProcess run =
        RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{"outside/disk", "prefix/share/applications"}});

    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("  Mounted file systems: left '%1': another file system is mounted there")
                                        .arg(sandbox.Path("prefix/share/applications"))))
        << run.output.toStdString();
}

} // namespace

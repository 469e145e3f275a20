#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

// The installed uninstaller, run without anyone to ask, in the sandbox's session with
// the given variables changed.
FinishedProcess Uninstall(const UninstallSandbox& sandbox, const QList<QPair<QString, QString>>& variables)
{
    return RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment(variables));
}

// The real build installed into a fresh prefix, then the real uninstaller run against
// it: what the install put there must go, and nothing else.
TEST(InstalledCopy, UninstallRemovesWhatTheInstallPutThere)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("outside/keep.txt");

    const FinishedProcess install = InstallBuild(sandbox);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    ASSERT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall"));
    // The program, and its launcher and icon where desktops look for them.
    for (const char* installed : {"prefix/bin/ombrel", "prefix/share/applications/ombrel.desktop",
                                  "prefix/share/icons/hicolor/128x128/apps/ombrel.png"})
        ASSERT_TRUE(sandbox.Exists(installed)) << installed;
    // The program finds its shared data beside itself, where the build puts it too; the
    // place of the user's own settings for the prefix ~/.local stays free.
    ASSERT_TRUE(sandbox.Exists("prefix/lib/Caskel/Ombrel/share/Caskel/Ombrel/Textures/Frames"));
    ASSERT_TRUE(sandbox.Exists("prefix/lib/Caskel/Ombrel/share/Brevane/Ombrel/Product Manual.pdf"));
    ASSERT_FALSE(sandbox.Exists("prefix/share/Caskel"));
    ASSERT_TRUE(sandbox.Exists("prefix/share/Brevane/Ombrel/Product Manual.pdf"));
    ASSERT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf"));

    // The uninstaller finds the record beside its own installation, whatever the session says.
    const FinishedProcess uninstall = Uninstall(sandbox, {{"XDG_CONFIG_DIRS", sandbox.Path("outside")}});

    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_TRUE(uninstall.output.contains("Uninstall: Uninstall Complete")) << uninstall.output.toStdString();
    // The installation key stays behind, as the uninstaller keeps it, and so does its
    // folder; the maker's folders go once empty.
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
    for (const char* vendorFolder : {"prefix/lib/Caskel", "prefix/share/Caskel", "prefix/share/Brevane"})
        EXPECT_FALSE(sandbox.Exists(vendorFolder)) << vendorFolder;
    EXPECT_TRUE(sandbox.Exists("outside/keep.txt"));
}

// The record names the folders of the layout the install made, and the uninstall removes
// each once it is empty, those below it first: after an install into a prefix that held
// only share, the record, its folders and share stay. A folder that was there before the
// install stays, and so does one that now holds another program's file; an install over an
// earlier one still names the folders the first one made, but one after an uninstall, which
// removed them, names none of those that someone else has made again since.
TEST(InstalledCopy, TheFoldersTheInstallMadeGoOnceEmpty)
{
    struct Case
    {
        const char* name;
        QStringList foldersBefore;
        const char* othersFile; // written after the install; none when null
        int installs;
        // Made by someone else after an uninstall between the installs; none: no uninstall.
        QStringList foldersMadeSince;
        QStringList foldersLeft;
    };
    const QStringList recordsFolders = {"etc", "etc/xdg", "etc/xdg/Caskel"};
    const Case cases[] = {
        {"a prefix that held only share", {}, nullptr, 1, {}, recordsFolders + QStringList{"share"}},
        {"a prefix with folders of its own", {"bin", "share/applications"}, nullptr, 1, {},
         QStringList{"bin"} + recordsFolders + QStringList{"share", "share/applications"}},
        {"another program's file in a folder the install made", {}, "share/applications/other.desktop", 1, {},
         recordsFolders + QStringList{"share", "share/applications"}},
        {"installed twice", {}, nullptr, 2, {}, recordsFolders + QStringList{"share"}},
        {"installed again after an uninstall, over folders made since", {}, nullptr, 2, {"bin", "share/applications"},
         QStringList{"bin"} + recordsFolders + QStringList{"share", "share/applications"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        for (const QString& folder : c.foldersBefore)
            sandbox.MakeFolder("prefix/" + folder);
        for (int i = 0; i < c.installs; ++i) {
            if (i > 0 && !c.foldersMadeSince.isEmpty()) {
                ASSERT_EQ(Uninstall(sandbox, {}).exitCode, 0);
                for (const QString& folder : c.foldersMadeSince)
                    sandbox.MakeFolder("prefix/" + folder);
            }
            ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        }
        if (c.othersFile)
            sandbox.MakeFile(QStringLiteral("prefix/") + c.othersFile);

        const FinishedProcess uninstall = Uninstall(sandbox, {});

        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), c.foldersLeft.join(' ').toStdString());
    }
}

// The maker's folders were there, empty, before the install, which the record rightly does
// not name as made: they stay, whether the install went straight into the prefix or was staged
// (DESTDIR) and then copied into place, as a package does.
TEST(InstalledCopy, FoldersThereBeforeTheInstallStay)
{
    const QStringList makersFolders = {"lib/Caskel", "share/Brevane", "share/Caskel"};
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "a staged install" : "an install into the prefix");
        UninstallSandbox sandbox;
        for (const QString& folder : makersFolders)
            sandbox.MakeFolder("prefix/" + folder);
        const FinishedProcess install = InstallBuild(sandbox, sandbox.Path("prefix"), staged ? "stage" : "");
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        if (staged) {
            const FinishedProcess copied =
                RunProcess("cp", {"-a", sandbox.Path("stage") + sandbox.Path("prefix") + "/.", sandbox.Path("prefix")},
                           QProcessEnvironment::systemEnvironment());
            ASSERT_EQ(copied.exitCode, 0) << copied.output.toStdString();
        }

        const FinishedProcess uninstall = Uninstall(sandbox, {});

        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        for (const QString& folder : makersFolders)
            EXPECT_TRUE(QDir(sandbox.Path("prefix/" + folder)).exists()) << folder.toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel"));
    }
}

// An uninstall is partial (a user's file keeps the program folder); an administrator makes
// share/metainfo again, where the uninstall removed the one the install made; the product is
// installed again, over what was left. That install claims none of the administrator's
// folders as its own: once the user's file is gone, the next uninstall leaves them.
TEST(InstalledCopy, AnInstallOverAPartialUninstallClaimsNoFolderMadeSince)
{
    if (Nobody().user == 0)
        GTEST_SKIP() << "needs the user nobody";
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to the user nobody needs root";
    UninstallSandbox sandbox;
    QDir(sandbox.Path("prefix/share")).removeRecursively();
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString usersFile = sandbox.MakeFile("prefix/lib/Caskel/Ombrel/users-file.txt");
    ASSERT_TRUE(GiveTo(usersFile, Nobody()));
    const FinishedProcess partial = Uninstall(sandbox, {});
    ASSERT_EQ(partial.exitCode, 4) << partial.output.toStdString();
    ASSERT_FALSE(sandbox.Exists("prefix/share")) << partial.output.toStdString();
    sandbox.MakeFolder("prefix/share/metainfo");
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    ASSERT_TRUE(QFile::remove(usersFile));

    const FinishedProcess uninstall = Uninstall(sandbox, {});

    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(),
              "etc etc/xdg etc/xdg/Caskel share share/metainfo");
}

// Installed into ~/.local, whose share folder is the user's data folder: the user's own
// settings (the program keeps them in <data folder>/Caskel/Ombrel, made by its first start)
// never lie in what the install made, whether the program ran before the install, the setting
// was kept after it, or an earlier install had linked that folder into its program folder.
// The install works, and the uninstall leaves the setting and says where it stays.
TEST(InstalledCopy, TheUsersOwnSettingsOutliveAnInstallIntoTheirDataFolder)
{
    const QString usersFolder = QStringLiteral("home/.local/share/Caskel/Ombrel");
    const QString setting = usersFolder + QStringLiteral("/ColorFilm/My_Look.f1s");
    const QString savedOver = QStringLiteral("Film_Desaturated.f1s");
    enum class Before
    {
        Nothing,
        ProgramRan,
        EarlierInstallsLink
    };
    const struct
    {
        const char* name;
        Before before;
    } cases[] = {
        {"kept after the install", Before::Nothing},
        {"the program ran before the install", Before::ProgramRan},
        {"behind an earlier install's link into its program folder", Before::EarlierInstallsLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        if (c.before == Before::ProgramRan) {
            sandbox.MakeFolder(usersFolder + QStringLiteral("/ColorFilm"));
        } else if (c.before == Before::EarlierInstallsLink) {
            sandbox.MakeFile("home/.local/lib/Caskel/Ombrel/data/ColorFilm/My_Look.f1s");
            ASSERT_TRUE(QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/data/ColorFilm/Film_Bypass.f1s"),
                                    sandbox.Path("home/.local/lib/Caskel/Ombrel/data/ColorFilm/Film_Bypass.f1s")));
            // A look the user saved under a factory look's name is the user's own.
            sandbox.MakeFile("home/.local/lib/Caskel/Ombrel/data/ColorFilm/" + savedOver);
            sandbox.MakeLink(usersFolder, "../../lib/Caskel/Ombrel/data");
        }

        const FinishedProcess install = InstallBuild(sandbox, "home/.local");
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        ASSERT_TRUE(QFileInfo(sandbox.Path(usersFolder)).isDir() || c.before == Before::Nothing);
        EXPECT_FALSE(QFileInfo(sandbox.Path(usersFolder)).isSymLink()) << install.output.toStdString();
        if (c.before != Before::EarlierInstallsLink)
            sandbox.MakeFile(setting);
        ASSERT_TRUE(sandbox.Exists(setting)) << install.output.toStdString();
        // The program's own file is the installation's, and not taken for the user's.
        EXPECT_FALSE(sandbox.Exists(usersFolder + QStringLiteral("/ColorFilm/Film_Bypass.f1s")));
        const QString usersSavedOver = usersFolder + QStringLiteral("/ColorFilm/") + savedOver;
        EXPECT_EQ(sandbox.Exists(usersSavedOver), c.before == Before::EarlierInstallsLink);

        const FinishedProcess uninstall =
            RunProcess(sandbox.Path("home/.local/bin/brevane-uninstall"), {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        EXPECT_TRUE(sandbox.Exists(setting)) << uninstall.output.toStdString();
        if (c.before == Before::EarlierInstallsLink) {
            QFile saved(sandbox.Path(usersSavedOver));
            const QByteArray usersBytes = "home/.local/lib/Caskel/Ombrel/data/ColorFilm/" + savedOver.toUtf8();
            EXPECT_TRUE(saved.open(QIODevice::ReadOnly) && saved.readAll() == usersBytes)
                << uninstall.output.toStdString();
        }
        EXPECT_FALSE(sandbox.Exists("home/.local/lib/Caskel/Ombrel"));
        EXPECT_TRUE(uninstall.output.contains(QStringLiteral("Your own settings stay in %1").arg(sandbox.Path(usersFolder))))
            << uninstall.output.toStdString();
    }
}

// The record lists what the install wrote, as it lies on the target system: its prefix,
// its shortcuts and every file, by absolute paths, also for an install staged into a DESTDIR
// folder.
TEST(InstalledCopy, TheRecordListsEverythingTheInstallWrote)
{
    struct Case
    {
        const char* name;
        const char* prefixArgument;
        const char* destdir;
        QString (*prefix)(const UninstallSandbox&);
    };
    const Case cases[] = {
        {"a prefix of its own", "prefix", "", [](const UninstallSandbox& s) { return s.Path("prefix"); }},
        {"a staged install", "/opt/ombrel", "stage", [](const UninstallSandbox&) { return QStringLiteral("/opt/ombrel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        const FinishedProcess install = InstallBuild(sandbox, c.prefixArgument, c.destdir);
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        const QString prefix = c.prefix(sandbox);
        const QString staged = sandbox.Path(QString::fromLatin1(c.destdir)) + prefix;
        const QString target = *c.destdir ? staged : prefix;

        const InstallationRecord record =
            InstallationRecord::Read(SettingsRegistry(QString(), target + "/etc/xdg"), "Ombrel");

        EXPECT_EQ(record.prefix, prefix);
        EXPECT_EQ(record.programFolder, prefix + "/lib/Caskel/Ombrel");
        QStringList shortcuts;
        for (const auto& shortcut : record.shortcuts)
            shortcuts.append(QDir(prefix).relativeFilePath(shortcut.second));
        shortcuts.sort();
        QStringList expectedShortcuts = {"bin/brevane-uninstall",
                                         "bin/ombrel",
                                         "share/Brevane/Ombrel",
                                         "share/applications/ombrel.desktop",
                                         "share/doc/ombrel",
                                         "share/man/man1/brevane-uninstall.1",
                                         "share/man/man1/ombrel.1",
                                         "share/metainfo/com.caskel.Ombrel.metainfo.xml"};
        for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"})
            expectedShortcuts << QStringLiteral("share/icons/hicolor/%1/apps/ombrel.png").arg(size);
        expectedShortcuts.sort();
        EXPECT_EQ(shortcuts, expectedShortcuts);
        QStringList files;
        for (const QString& file : record.files) {
            files.append(QDir(prefix).relativeFilePath(file));
            // What each one is, for the uninstaller to tell it from what replaces it later.
            EXPECT_TRUE(record.identities.value(file).contains(QRegularExpression("^(file|link) [0-9]+ [0-9a-f]{64}$")))
                << file.toStdString();
        }
        files.sort();
        QStringList installed = FilesBelow(target);
        installed.removeAll("etc/xdg/Caskel/Ombrel.conf");
        EXPECT_EQ(files, installed);
    }
}

// The install takes the program's own files from the data folder and leaves whatever else
// lies there: what the benchmarks write (a texture of their own, a photo, a setting, an
// output folder) and a stray file beside the factory settings. Run on a data folder of the
// sandbox's with the install's own step.
TEST(InstalledCopy, TheInstallShipsTheProgramsDataAlone)
{
    UninstallSandbox sandbox;
    const QStringList programData = {"AboutBox/Credits.txt",        "ColorFilm/Neutral.f1s",
                                     "Textures/Frames/Grunge.png",  "Textures/LICENSE.txt",
                                     "Textures/Light Leaks/Red Edge.jpg", "Textures/Papers/Fine Paper.jpg",
                                     "Textures/Stains/Coffee Rings.jpg"};
    for (const QString& file : programData)
        sandbox.MakeFile("data/" + file);
    for (const char* stray : {"Textures/bench/paper.jpg", "busy24.jpg", "busy.f1s", "out/busy24.jpg",
                              "ColorFilm/notes.txt", "Textures/Frames/Grunge.png~"})
        sandbox.MakeFile(QStringLiteral("data/") + stray);

    const FinishedProcess install = RunProcess(
        OMBREL_CMAKE_COMMAND,
        {"-DOMBREL_DATA_SOURCE=" + sandbox.Path("data"), "-DOMBREL_DATA_DESTINATION=lib/Caskel/Ombrel/data",
         "-DCMAKE_INSTALL_PREFIX=" + sandbox.Path("prefix"), "-P", OMBREL_INSTALL_DATA_SCRIPT},
        QProcessEnvironment::systemEnvironment());

    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    QStringList expected = programData;
    expected.sort();
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix/lib/Caskel/Ombrel/data")).join('\n').toStdString(),
              expected.join('\n').toStdString());
}

// The install's step that moves the user's files out of an old layout's program folder, run on
// the sandbox's prefix with the program's own files taken from its data/.
FinishedProcess MoveUsersFilesOutOfTheProgramFolder(const UninstallSandbox& sandbox)
{
    return RunProcess(OMBREL_CMAKE_COMMAND,
                      {"-DOMBREL_DATA_SOURCE=" + sandbox.Path("data"), "-DOMBREL_OLD_SHARED_DATA_LINK=share/Caskel/Ombrel",
                       "-DOMBREL_OLD_DATA_FOLDER=lib/Caskel/Ombrel/data",
                       "-DCMAKE_INSTALL_PREFIX=" + sandbox.Path("prefix"), "-P",
                       OMBREL_SOURCE_DIR "/cmake/MoveUserSettingsOutOfProgramFolder.cmake"},
                      QProcessEnvironment::systemEnvironment());
}

// Reinstalling over an install that linked the user's settings folder into its program
// folder: every file of the user's leaves the program folder, however it is named and
// whatever it is, and only the program's own files, byte for byte, stay out of the user's
// folder. Nothing is reached through a link of the user's.
TEST(InstalledCopy, ReinstallingMovesEveryFileOfTheUsersOutOfTheProgramFolder)
{
    UninstallSandbox sandbox;
    const QString old = QStringLiteral("prefix/lib/Caskel/Ombrel/data/");
    const QString users = QStringLiteral("prefix/share/Caskel/Ombrel/");
    for (const char* factory : {"ColorFilm/Film_A.f1s", "ColorFilm/Film_B.f1s", "ColorFilm/Film_C.f1s",
                                "ColorFilm/Film_D.f1s", "ColorFilm/Film_E.f1s", "Textures/Papers/Fine.jpg"}) {
        sandbox.MakeFile(QStringLiteral("data/") + factory);
        sandbox.MakeFolder(QFileInfo(old + factory).path());
        ASSERT_TRUE(QFile::copy(sandbox.Path(QStringLiteral("data/") + factory), sandbox.Path(old + factory)));
    }
    // A folder of the user's looks in a factory folder's place, holding a copy of a factory file.
    sandbox.MakeFolder("outside/MyTextures/Papers");
    ASSERT_TRUE(
        QFile::copy(sandbox.Path("data/Textures/Papers/Fine.jpg"), sandbox.Path("outside/MyTextures/Papers/Fine.jpg")));
    ASSERT_TRUE(QDir(sandbox.Path(old + "Textures")).removeRecursively());
    sandbox.MakeLink(old + "Textures", sandbox.Path("outside/MyTextures"));
    // Each one the user's: a look saved under a factory look's name, a link and a folder in a
    // factory file's place, a look that cannot be read, names a CMake list cannot carry, and
    // the link to their folder of looks.
    const char* const kept[] = {"ColorFilm/Film_B.f1s", "ColorFilm/Film_C.f1s",  "ColorFilm/Film_D.f1s/Mine.f1s",
                                "ColorFilm/Film_E.f1s", "ColorFilm/My;Look.f1s", "ColorFilm/My[Look.f1s",
                                "Textures"};
    sandbox.MakeFile("outside/photo.jpg");
    for (const char* file : {"ColorFilm/Film_B.f1s", "ColorFilm/Film_C.f1s", "ColorFilm/Film_D.f1s", "ColorFilm/Film_E.f1s"})
        ASSERT_TRUE(QFile::remove(sandbox.Path(old + file)));
    sandbox.MakeFile(old + "ColorFilm/Film_B.f1s");
    sandbox.MakeLink(old + "ColorFilm/Film_C.f1s", sandbox.Path("outside/photo.jpg"));
    sandbox.MakeFile(old + "ColorFilm/Film_D.f1s/Mine.f1s");
    sandbox.MakeFile(old + "ColorFilm/Film_E.f1s");
    ASSERT_TRUE(QFile::setPermissions(sandbox.Path(old + "ColorFilm/Film_E.f1s"), QFileDevice::Permissions()));
    sandbox.MakeFile(old + "ColorFilm/My;Look.f1s");
    sandbox.MakeFile(old + "ColorFilm/My[Look.f1s");
    sandbox.MakeLink(users.chopped(1), "../../lib/Caskel/Ombrel/data");
    const QStringList outsideBefore = FilesBelow(sandbox.Path("outside"));

    const FinishedProcess move = MoveUsersFilesOutOfTheProgramFolder(sandbox);

    ASSERT_EQ(move.exitCode, 0) << move.output.toStdString();
    EXPECT_FALSE(sandbox.Exists(old)) << FilesBelow(sandbox.Path(old)).join('\n').toStdString();
    EXPECT_FALSE(QFileInfo(sandbox.Path(users.chopped(1))).isSymLink());
    for (const char* name : kept) {
        const QString file = sandbox.Path(users + name);
        EXPECT_TRUE(QFileInfo(file).exists() || QFileInfo(file).isSymLink()) << name;
        if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink()) {
            QFile::setPermissions(file, QFileDevice::ReadOwner);
            EXPECT_EQ(BytesOf(file), (old + name).toUtf8()) << name;
        }
    }
    // The program's own look is the installation's, and not taken for the user's.
    EXPECT_FALSE(sandbox.Exists(users + "ColorFilm/Film_A.f1s"));
    EXPECT_EQ(FilesBelow(sandbox.Path("outside")), outsideBefore);
}

// The program's own files are told from the user's by reading them from where the install takes
// them, never through a link there: root's staged install takes them from what another user
// staged, who could make a factory file a link to a file only root may read, and have root
// compare it with the user's file in its place and remove that one where both are the same. A
// user's file in the place of a factory file that is a link, however it leads, stays theirs.
// Before, the link was followed, and the user's file holding the same bytes as what it led to
// was removed.
TEST(InstalledCopy, ReinstallingReadsNoFactoryFileThroughALink)
{
    const char* const texts[] = {"", "../../outside/secret"};
    for (const char* text : texts) {
        SCOPED_TRACE(*text ? text : "the whole path of the file");
        UninstallSandbox sandbox;
        const QString old = QStringLiteral("prefix/lib/Caskel/Ombrel/data/");
        const QString users = QStringLiteral("prefix/share/Caskel/Ombrel/");
        QFile secret(sandbox.MakeFile("outside/secret"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("root's own\n");
        secret.close();
        sandbox.MakeFolder("data/ColorFilm");
        sandbox.MakeLink("data/ColorFilm/Film_A.f1s", *text ? QString::fromLatin1(text) : sandbox.Path("outside/secret"));
        sandbox.MakeFolder(old + "ColorFilm");
        ASSERT_TRUE(QFile::copy(sandbox.Path("outside/secret"), sandbox.Path(old + "ColorFilm/Film_A.f1s")));
        sandbox.MakeLink(users.chopped(1), "../../lib/Caskel/Ombrel/data");

        const FinishedProcess move = MoveUsersFilesOutOfTheProgramFolder(sandbox);

        ASSERT_EQ(move.exitCode, 0) << move.output.toStdString();
        EXPECT_FALSE(QFileInfo(sandbox.Path(users.chopped(1))).isSymLink());
        EXPECT_EQ(BytesOf(sandbox.Path(users + "ColorFilm/Film_A.f1s")), QByteArray("root's own\n"));
    }
}

// The real uninstaller among neighbours and traps: another program beside the
// installation, a link to the user's photos in the shared data, a user store naming
// others' files, and the session's variables pointing at other data and at a crafted
// record. The installation goes; nothing else does; the refusals are reported.
TEST(InstalledCopy, UninstallLeavesEverythingElseAlone)
{
    UninstallSandbox sandbox;
    const FinishedProcess install = InstallBuild(sandbox);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    InstallNeighbours(sandbox);
    sandbox.MakeLink("prefix/lib/Caskel/Ombrel/share/Caskel/Ombrel/Photos", sandbox.Path("home/.local/share/Photos"));
    SettingsRegistry userStore = sandbox.Registry();
    const QString componentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3/Ombrel");
    userStore.WriteRegistryText(RegistryRoot::CurrentUser, componentFiles, "1", sandbox.Path("prefix/bin/other-tool"));
    userStore.WriteRegistryText(RegistryRoot::CurrentUser, componentFiles, "2",
                                sandbox.Path("home/.local/share/Photos/beach.jpg"));
    sandbox.MakeFile("outside/share/Caskel/Ombrel/Manual.pdf");
    sandbox.MakeFile("outside/share/Caskel/Ombrel/Looks/Warm.f1s");
    InstallationRecord crafted;
    crafted.product = "Ombrel";
    crafted.prefix = sandbox.Path("prefix");
    crafted.programFolder = sandbox.Path("prefix/lib/OtherApp");
    crafted.shortcuts = {{"Tool", sandbox.Path("prefix/bin/other-tool")}};
    ASSERT_TRUE(crafted.Write(sandbox.Path("outside/xdg")));
    const QStringList before = sandbox.Snapshot();

    const FinishedProcess uninstall = Uninstall(
        sandbox, {{"XDG_DATA_DIRS", sandbox.Path("outside/share")}, {"XDG_CONFIG_DIRS", sandbox.Path("outside/xdg")}});

    // Refusals are failed steps, which a script must be able to tell from success.
    EXPECT_EQ(uninstall.exitCode, 4);
    for (const char* refused : {"prefix/bin/other-tool", "home/.local/share/Photos/beach.jpg"}) {
        EXPECT_TRUE(uninstall.output.contains(QStringLiteral("Shared component files: refused to delete '%1'")
                                                  .arg(sandbox.Path(refused))))
            << uninstall.output.toStdString();
    }
    EXPECT_EQ(NeighboursIn(sandbox.Snapshot()), NeighboursIn(before));
    QStringList left = FilesBelow(sandbox.Path("prefix"));
    for (const QString& neighbour : NeighboursIn(before))
        left.removeAll(neighbour.section(" = ", 0, 0).mid(QStringLiteral("prefix/").size()));
    EXPECT_EQ(left, QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
}

// An install whose prefix is given through a link (ul, a link of root's to the prefix) records
// the prefix as it really lies, and every place below it so, whether cmake --install runs it
// or scripts/install.sh, which runs cmake --install: its uninstaller, which follows no link,
// removes it all.
TEST(InstalledCopy, AnInstallThroughALinkRecordsItsRealPrefixAndIsRemoved)
{
    UninstallSandbox sandbox;
    sandbox.MakeLink("ul", sandbox.Path("prefix"));
    const FinishedProcess install = InstallBuild(sandbox, sandbox.Path("ul"));
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const InstallationRecord record =
        InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg")), "Ombrel");

    const QString prefix = sandbox.Path("prefix");
    EXPECT_EQ(record.prefix.toStdString(), prefix.toStdString());
    EXPECT_EQ(record.programFolder.toStdString(), (prefix + "/lib/Caskel/Ombrel").toStdString());
    QStringList places = record.files + record.folders;
    for (const auto& shortcut : record.shortcuts)
        places.append(shortcut.second);
    EXPECT_FALSE(places.isEmpty());
    QStringList elsewhere;
    for (const QString& place : places) {
        if (!place.startsWith(prefix + "/"))
            elsewhere.append(place);
    }
    EXPECT_EQ(elsewhere.join('\n').toStdString(), "");

    const FinishedProcess uninstall =
        RunProcess(sandbox.Path("ul/bin/brevane-uninstall"), {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(FilesBelow(prefix), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
}

// Where a shortcut goes (bin/ombrel, the launcher) there may lie a file or folder that is none
// of the install's: a script of the user's own, what an install of another layout put there.
// The install put its link in its place, and the uninstall then removed the link: the file was
// lost. Either way of installing refuses before it writes anything, names the place and keeps it.
TEST(InstalledCopy, AFileWhereAShortcutGoesIsKeptAndTheInstallRefused)
{
    for (const char* place : {"bin/ombrel", "share/applications/ombrel.desktop", "bin/brevane-uninstall/kept"}) {
        for (const InstallWay& installer : InstallWays) {
            SCOPED_TRACE(std::string(place) + ", installed with " + installer.name);
            UninstallSandbox sandbox;
            const QString kept = sandbox.MakeFile(QStringLiteral("prefix/%1").arg(place));
            const QString shortcut = QString(place).remove("/kept");
            const QStringList before = sandbox.Snapshot();

            const FinishedProcess install = installer.install(sandbox, sandbox.Path("prefix"));

            EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
            EXPECT_TRUE(install.output.simplified().contains(
                QStringLiteral("Ombrel was not installed, and nothing was written: '%1' is")
                    .arg(sandbox.Path("prefix/" + shortcut))))
                << install.output.toStdString();
            // The script's own checkout (checkout/) is no part of the prefix.
            EXPECT_EQ(sandbox.Snapshot().filter(QRegularExpression("^(?!checkout)")).join('\n').toStdString(),
                      before.join('\n').toStdString());
        }
    }
}

} // namespace

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InProcessUninstall.h"
#include "InstalledLayout.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/root/ProductUninstaller.h"
#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");
const QString SecondComponent = QStringLiteral("Software/Brevane/Shared Components/Trundel");
const QString ComponentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3");

TEST(ProductUninstaller, RemovesWhatTheInstallationPutThereAndNothingElse)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    EXPECT_FALSE(report.HasFailures()) << report.Lines().join('\n').toStdString();
    for (const PlaceAfterUninstall& place : PlacesAfterUninstall())
        EXPECT_EQ(sandbox.Exists(place.path), place.stays) << place.path;
}

TEST(ProductUninstaller, SettingsKeepTheInstallationKeyAndLoseWhatWasRemoved)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);

    UninstallInProcess(sandbox, "Ombrel");

    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    const RegistryRoot user = RegistryRoot::CurrentUser;
    // The installation key and its shortcut values stay; only the hosts go.
    EXPECT_EQ(registry.ReadRegistryText(system, Installation, "StandalonePath32"),
              sandbox.Path("prefix/lib/Caskel/Ombrel"));
    EXPECT_EQ(registry.ListValueNames(system, Installation + "/shortcuts"), QStringList({"Launcher", "Uninstall"}));
    EXPECT_TRUE(registry.ListSubkeyNames(system, Installation + "/hosts").isEmpty());
    // The second component had Ombrel as its only user.
    EXPECT_TRUE(registry.ListValueNames(system, SecondComponent).isEmpty());
    // Older-layout entries moved under their owner; Ombrel's list is gone, Vellum's intact.
    EXPECT_TRUE(registry.ListValueNames(user, ComponentFiles).isEmpty());
    EXPECT_EQ(registry.ListSubkeyNames(user, ComponentFiles), QStringList({"Tessary 3", "Vellum"}));
    EXPECT_EQ(registry.ReadRegistryText(user, ComponentFiles + "/Tessary 3", "Legacy"),
              sandbox.Path("prefix/lib/Brevane/Quindle 3/legacy.so"));
    EXPECT_EQ(registry.ListValueNames(user, ComponentFiles + "/Vellum"), QStringList({"1", "2"}));
}

TEST(ProductUninstaller, SecondComponentStaysWhileAnotherProductUsesIt)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("prefix/lib/Brevane/Trundel/trundel.so");
    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    registry.WriteRegistryText(system, SecondComponent, "Ombrel", sandbox.Path("prefix/lib/Brevane/Trundel"));
    registry.WriteRegistryText(system, SecondComponent, "Vellum", sandbox.Path("prefix/lib/Brevane/Trundel"));
    registry.WriteRegistryText(system, SecondComponent + "/Ombrel", "Version", "3");

    UninstallInProcess(sandbox, "Ombrel");

    EXPECT_TRUE(sandbox.Exists("prefix/lib/Brevane/Trundel/trundel.so"));
    EXPECT_EQ(registry.ListValueNames(system, SecondComponent), QStringList({"Ombrel", "Vellum"}));
    EXPECT_TRUE(registry.ListSubkeyNames(system, SecondComponent).isEmpty());
}

// Who else lists a file decides whether it goes; paths compare with case. The list is in
// the user's own store, so a file goes only when the installation's manifest lists it too.
TEST(ProductUninstaller, SharedComponentFileGoesOnlyWhenNoOtherProductListsIt)
{
    struct Case
    {
        const char* name;
        bool installed; // the installation's manifest lists the file
        const char* otherProductFile; // null: no other product
        bool stays;
    };
    const Case cases[] = {
        {"no other product", true, nullptr, false},
        {"another product lists another file", true, "prefix/lib/other.so", false},
        {"another product lists the same file", true, "prefix/lib/Quindle/shared.so", true},
        {"another product lists it in other case", true, "prefix/lib/Quindle/SHARED.so", false},
        {"the installation did not write it", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        sandbox.MakeFile("prefix/lib/Quindle/shared.so");
        RecordOmbrel(sandbox, {c.installed ? "prefix/lib/Quindle/shared.so" : "prefix/bin/ombrel"});
        SettingsRegistry registry = sandbox.Registry();
        const RegistryRoot user = RegistryRoot::CurrentUser;
        registry.WriteRegistryText(user, ComponentFiles + "/Ombrel", "1", sandbox.Path("prefix/lib/Quindle/shared.so"));
        if (c.otherProductFile)
            registry.WriteRegistryText(user, ComponentFiles + "/Vellum", "1", sandbox.Path(c.otherProductFile));

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(sandbox.Exists("prefix/lib/Quindle/shared.so"), c.stays);
        EXPECT_EQ(report.HasFailures(), !c.installed) << report.Lines().join('\n').toStdString();
    }
}

TEST(ProductUninstaller, OlderLayoutEntriesMoveEvenWhenAnotherProductIsRemoved)
{
    UninstallSandbox sandbox;
    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot user = RegistryRoot::CurrentUser;
    registry.WriteRegistryText(user, ComponentFiles, "Film", "/opt/film.so");

    UninstallInProcess(sandbox, "Vellum");

    EXPECT_TRUE(registry.ListValueNames(user, ComponentFiles).isEmpty());
    EXPECT_EQ(registry.ReadRegistryText(user, ComponentFiles + "/Tessary 3", "Film"), "/opt/film.so");
}

TEST(ProductUninstaller, NothingInstalledFindsNothingAndWritesNothing)
{
    UninstallSandbox sandbox;
    const QStringList before = sandbox.Snapshot();

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    EXPECT_FALSE(report.HasFailures());
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// Settings name what gets deleted, and anyone who can write them could aim the uninstall
// (running with root's rights) elsewhere. Each bad value is put in every place that names
// something to delete; nothing outside the installation may change, and every refusal is
// reported.
TEST(ProductUninstaller, PathsThatLeaveTheInstallationAreRefusedAndReported)
{
    struct Case
    {
        const char* name;
        QString (*value)(const UninstallSandbox&);
    };
    const Case cases[] = {
        {"the home folder", [](const UninstallSandbox& s) { return s.Path("home"); }},
        {"a folder outside", [](const UninstallSandbox& s) { return s.Path("outside"); }},
        {"a link out of the prefix",
         [](const UninstallSandbox& s) {
             s.MakeLink("prefix/lib/Caskel/escape", s.Path("outside"));
             return s.Path("prefix/lib/Caskel/escape");
         }},
        {"a path with ..", [](const UninstallSandbox& s) { return s.Path("prefix/lib/../../outside"); }},
        {"a relative path", [](const UninstallSandbox&) { return QStringLiteral("outside"); }},
        {"the prefix itself", [](const UninstallSandbox& s) { return s.Path("prefix"); }},
        {"the prefix's bin folder", [](const UninstallSandbox& s) { return s.Path("prefix/bin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        sandbox.MakeFile("home/notes.txt");
        sandbox.MakeFile("outside/keep.txt");
        sandbox.MakeFile("prefix/bin/other-program");
        const QString value = c.value(sandbox);
        SettingsRegistry registry = sandbox.Registry();
        const RegistryRoot system = RegistryRoot::LocalMachine;
        registry.WriteRegistryText(system, Installation, "StandalonePath32", value);
        registry.WriteRegistryText(system, Installation + "/hosts/Editor", "PluginPath", value);
        registry.WriteRegistryText(system, SecondComponent, "Ombrel", value);
        const QStringList before = sandbox.Snapshot();

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        // Only the settings changed (the hosts and the component's key went).
        const QRegularExpression files(QStringLiteral("^(home|outside|prefix)"));
        EXPECT_EQ(sandbox.Snapshot().filter(files), before.filter(files));
        const QString refusal = QStringLiteral(": refused to delete '%1'").arg(value);
        for (const char* step : {"Program folder", "Shared component folder", "Plug-in folders"}) {
            EXPECT_EQ(report.Lines().filter(QString::fromLatin1(step) + refusal).size(), 1)
                << step << "\n" << report.Lines().join('\n').toStdString();
        }
    }
}

TEST(ProductUninstaller, ShortcutsAndComponentFilesOutsideAreRefused)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("outside/keep.txt");
    sandbox.MakeFile("home/.bashrc");
    sandbox.MakeLink("prefix/lib/Caskel/escape", sandbox.Path("outside"));
    SettingsRegistry registry = sandbox.Registry();
    registry.WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/shortcuts", "A",
                               sandbox.Path("outside/keep.txt"));
    registry.WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/shortcuts", "B",
                               sandbox.Path("prefix/lib/Caskel/escape/keep.txt"));
    registry.WriteRegistryText(RegistryRoot::CurrentUser, ComponentFiles + "/Ombrel", "1",
                               sandbox.Path("home/.bashrc"));

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    EXPECT_TRUE(sandbox.Exists("outside/keep.txt"));
    EXPECT_TRUE(sandbox.Exists("home/.bashrc"));
    EXPECT_EQ(report.Lines().filter("Shortcuts: refused").size(), 2);
    EXPECT_EQ(report.Lines().filter("Shared component files: refused").size(), 1);
}

// A link standing for a data subfolder may lead to the user's own photos: it is never
// entered, and stays, as everything in the shared data folder does, whether the install wrote
// it or the user made it. One the record lists may be the installation's, and is named.
TEST(ProductUninstaller, SharedDataSubfolderLinkStaysAndIsNeverFollowed)
{
    struct Case
    {
        const char* name;
        QStringList manifest;
        bool named;
    };
    const Case cases[] = {
        {"listed in the manifest", {"prefix/share/Caskel/Ombrel/Photos"}, true},
        {"not listed", {"prefix/lib/Caskel/Ombrel/ombrel"}, false},
        {"an older record, without a manifest", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        RecordOmbrel(sandbox, c.manifest);
        sandbox.MakeFile("outside/Photos/holiday.jpg");
        sandbox.MakeLink("prefix/share/Caskel/Ombrel/Photos", sandbox.Path("outside/Photos"));

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_TRUE(sandbox.Exists("outside/Photos/holiday.jpg"));
        EXPECT_TRUE(sandbox.Exists("prefix/share/Caskel/Ombrel/Photos"));
        EXPECT_TRUE(report.Lines().filter("Shared data files: could not").isEmpty())
            << report.Lines().join('\n').toStdString();
        EXPECT_EQ(report.Lines().filter(QStringLiteral("Shared data files: left '%1': ")
                                            .arg(sandbox.Path("prefix/share/Caskel/Ombrel/Photos")))
                      .size(),
                  c.named ? 1 : 0)
            << report.Lines().join('\n').toStdString();
    }
}

// For the prefix ~/.local the shared data folder is the user's own settings folder. An
// older record does not say what the install wrote there, so nothing the user made in it
// (a look, a picture) is taken for the install's: the folder stays as it is, and the
// uninstall says so.
TEST(ProductUninstaller, AnOlderRecordLeavesTheUsersSettingsFolderAndSaysSo)
{
    UninstallSandbox sandbox;
    RecordOmbrel(sandbox, {});
    const char* const usersFiles[] = {"prefix/share/Caskel/Ombrel/ColorFilm/My_Look.f1s",
                                      "prefix/share/Caskel/Ombrel/Textures/My_Paper.png",
                                      "prefix/share/Caskel/Ombrel/My Notes.pdf"};
    for (const char* file : usersFiles)
        sandbox.MakeFile(file);

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    for (const char* file : usersFiles)
        EXPECT_TRUE(sandbox.Exists(file)) << file;
    EXPECT_TRUE(report.RemovedFiles().filter("share/Caskel/Ombrel").isEmpty())
        << report.RemovedFiles().join('\n').toStdString();
    const QStringList said = report.Lines().filter(
        QStringLiteral("Shared data files: left '%1' as it is").arg(sandbox.Path("prefix/share/Caskel/Ombrel")));
    ASSERT_EQ(said.size(), 1) << report.Lines().join('\n').toStdString();
    EXPECT_TRUE(said.first().contains("of your own, which stay")) << said.first().toStdString();
}

// The shared data folder is worked in, never deleted. When others may write it, or a folder
// on the way to it, nothing in it goes, and the uninstall says it left the folder as it is.
TEST(ProductUninstaller, ASharedDataFolderOthersMayWriteIsLeftAsItIs)
{
    const QString data = QStringLiteral("prefix/share/Caskel/Ombrel");
    for (const QString& writable : {data, QStringLiteral("prefix/share/Caskel")}) {
        SCOPED_TRACE(writable.toStdString());
        UninstallSandbox sandbox;
        RecordOmbrel(sandbox, {data + "/Product Manual.pdf"});
        sandbox.MakeFile(data + "/Product Manual.pdf");
        ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path(writable)).constData(), 0777), 0);

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_TRUE(sandbox.Exists(data + "/Product Manual.pdf"));
        const QString left = QStringLiteral("Shared data files: left '%1' as it is: ").arg(sandbox.Path(data));
        EXPECT_EQ(report.Lines().filter(left).size(), 1) << report.Lines().join('\n').toStdString();
        EXPECT_TRUE(report.Lines().filter("refused to delete").isEmpty()) << report.Lines().join('\n').toStdString();
    }
}

// A record that says what each file was: a factory look the user saved over under its own
// name holds the user's bytes now, and stays without a word; the untouched one stays too, as
// nothing in the shared data folder goes, and is named as the installation's.
TEST(ProductUninstaller, AFactoryFileTheUserSavedOverStays)
{
    UninstallSandbox sandbox;
    const QString kept = QStringLiteral("prefix/share/Caskel/Ombrel/ColorFilm/Warm.f1s");
    const QString untouched = QStringLiteral("prefix/share/Caskel/Ombrel/ColorFilm/Cool.f1s");
    InstallationRecord record;
    record.product = QStringLiteral("Ombrel");
    record.prefix = sandbox.Path("prefix");
    record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
    record.format = InstallationKey::FormatWithIdentities;
    for (const QString& file : {kept, untouched}) {
        record.files.append(sandbox.MakeFile(file));
        record.identities.insert(sandbox.Path(file), FileIdentity::OfPath(sandbox.Path(file)));
    }
    ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));
    QFile users(sandbox.Path(kept));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly) && users.write("the user's own look") > 0);
    users.close();

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    EXPECT_TRUE(sandbox.Exists(kept));
    EXPECT_TRUE(sandbox.Exists(untouched));
    EXPECT_TRUE(report.Lines().filter(sandbox.Path(kept)).isEmpty()) << report.Lines().join('\n').toStdString();
    EXPECT_EQ(report.Lines().filter(QStringLiteral("left '%1': ").arg(sandbox.Path(untouched))).size(), 1)
        << report.Lines().join('\n').toStdString();
}

// The record spells its files as text. A name whose bytes are no text (the install's, say)
// is read with a stand-in character, as is every other such name: a user's file, or a file
// in a user's folder, whose name differs only in those bytes is not the listed one, with or
// without what the install wrote there, and stays.
TEST(ProductUninstaller, AFileWhoseNameIsNoTextIsNotTakenForAListedOne)
{
    // The install's name, and the user's that reads alike: a look's, and a folder's.
    const char* const names[][2] = {{"ColorFilm/Look\xff.f1s", "ColorFilm/Look\xfe.f1s"},
                                    {"Film\xff/Look.f1s", "Film\xfe/Look.f1s"}};
    for (const auto& name : names) {
        for (const bool identities : {false, true}) {
            SCOPED_TRACE(identities ? "the record says what each file was" : "an older record with a manifest");
            SCOPED_TRACE(QByteArray(name[1]).toHex().toStdString());
            UninstallSandbox sandbox;
            const QByteArray folder = QFile::encodeName(sandbox.MakeFolder("prefix/share/Caskel/Ombrel")) + '/';
            const QByteArray installed = folder + name[0];
            const QByteArray users = folder + name[1];
            for (const QByteArray& file : {installed, users}) {
                ::mkdir(file.left(file.lastIndexOf('/')).constData(), 0755);
                const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, "look", 4), 4);
                ::close(fd);
            }
            InstallationRecord record;
            record.product = QStringLiteral("Ombrel");
            record.prefix = sandbox.Path("prefix");
            record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
            record.files.append(QFile::decodeName(installed));
            if (identities) {
                record.format = InstallationKey::FormatWithIdentities;
                // What the install wrote, read by its very bytes: the user's copy is byte for
                // byte the same.
                const int slash = installed.lastIndexOf('/');
                const FolderHandle holder = FolderHandle::Open(installed.left(slash).toStdString());
                const QString identity = FileIdentity::Of(holder, installed.mid(slash + 1).toStdString());
                ASSERT_FALSE(identity.isEmpty());
                record.identities.insert(QFile::decodeName(installed), identity);
            }
            ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));

            const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

            struct stat status = {};
            EXPECT_EQ(::lstat(users.constData(), &status), 0) << report.Lines().join('\n').toStdString();
            EXPECT_TRUE(report.RemovedFiles().filter("Look").isEmpty())
                << report.RemovedFiles().join('\n').toStdString();
        }
    }
}

// Installations recorded before the record kept the prefix and the manifest: the prefix
// is the one the program folder lies in, and a shortcut goes while it is still a link
// into the program folder.
TEST(ProductUninstaller, AnInstallationRecordedWithoutItsManifestIsStillRemoved)
{
    struct Link
    {
        const char* name;
        const char* link;
        const char* target;
    };
    const Link links[] = {
        {"Program", "prefix/bin/ombrel", "../lib/Caskel/Ombrel/ombrel"},
        {"Launcher", "prefix/share/applications/ombrel.desktop", "../../lib/Caskel/Ombrel/ombrel.desktop"},
        {"Manual", "prefix/share/Brevane/Ombrel", "../../lib/Caskel/Ombrel/manual"},
    };
    UninstallSandbox sandbox;
    InstallNeighbours(sandbox);
    for (const char* file : {"prefix/lib/Caskel/Ombrel/ombrel", "prefix/lib/Caskel/Ombrel/ombrel.desktop",
                             "prefix/lib/Caskel/Ombrel/manual/Product Manual.pdf"})
        sandbox.MakeFile(file);
    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    registry.WriteRegistryText(system, Installation, "StandalonePath32", sandbox.Path("prefix/lib/Caskel/Ombrel"));
    for (const Link& link : links) {
        sandbox.MakeLink(link.link, link.target);
        registry.WriteRegistryText(system, Installation + "/shortcuts", link.name, sandbox.Path(link.link));
    }
    registry.WriteRegistryText(system, Installation + "/shortcuts", "Crafted", sandbox.Path("prefix/bin/other-tool"));
    const QStringList before = sandbox.Snapshot();

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel"));
    for (const Link& link : links)
        EXPECT_FALSE(sandbox.Exists(link.link)) << link.link;
    EXPECT_EQ(NeighboursIn(sandbox.Snapshot()), NeighboursIn(before));
    EXPECT_EQ(report.Lines(), QStringList({QStringLiteral("Shortcuts: refused to delete '%1': it is not a link the "
                                                          "installation made")
                                               .arg(sandbox.Path("prefix/bin/other-tool"))}));
}

// The record of an install into the sandbox's prefix with its program in lib/Caskel/Ombrel,
// before what it lists.
InstallationRecord LinkedLayoutRecord(const UninstallSandbox& sandbox)
{
    InstallationRecord record;
    record.product = QStringLiteral("Ombrel");
    record.prefix = sandbox.Path("prefix");
    record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
    return record;
}

// How many lines say the folder data stays as it is with the shared data folder's link at
// link (any folder and link when both are empty).
int LinesKeepingLinkedData(const UninstallReport& report, const QString& data, const QString& link)
{
    const QString said = data.isEmpty() ? QStringLiteral("as it is, and the link")
                                        : QStringLiteral("Shared data files: left '%1' as it is, and the link '%2'")
                                              .arg(data, link);
    return report.Lines().filter(said).size();
}

// Installs before the shared data moved beside the program made the shared data folder a
// link into the program folder, and for the prefix ~/.local that place is the user's own
// settings folder: the looks a user saved there went through the link into the program
// folder. Uninstalled without an install in between, whatever the record lists, that folder
// stays with the user's files and the link that leads to them, and the uninstall says so;
// the rest of the program goes. So it does where others may write the folder that holds the
// link, which makes the link no way to act on, but still the way the user's files went.
TEST(ProductUninstaller, LooksSavedThroughAnEarlierInstallsLinkStay)
{
    const QString data = QStringLiteral("prefix/lib/Caskel/Ombrel/data");
    const QString link = QStringLiteral("prefix/share/Caskel/Ombrel");
    const QString factoryLook = data + "/ColorFilm/Film_Bypass.f1s";
    const QString usersLook = link + "/ColorFilm/My_Look.f1s";
    const struct
    {
        const char* name;
        bool manifest;
        bool othersWriteTheLinksFolder;
    } cases[] = {
        {"a record that lists and identifies the files", true, false},
        {"an older record, without a manifest", false, false},
        {"others may write the folder that holds the link", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool manifest = c.manifest;
        UninstallSandbox sandbox;
        InstallationRecord record = LinkedLayoutRecord(sandbox);
        sandbox.MakeLink(link, "../../lib/Caskel/Ombrel/data");
        record.shortcuts = {{"Shared data", sandbox.Path(link)}};
        for (const QString& file : {QStringLiteral("prefix/lib/Caskel/Ombrel/ombrel"), factoryLook})
            sandbox.MakeFile(file);
        if (manifest) {
            record.format = InstallationKey::FormatWithIdentities;
            for (const QString& file : {QStringLiteral("prefix/lib/Caskel/Ombrel/ombrel"), factoryLook, link}) {
                record.files.append(sandbox.Path(file));
                record.identities.insert(sandbox.Path(file), FileIdentity::OfPath(sandbox.Path(file)));
            }
        }
        ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));
        sandbox.MakeFile(usersLook);
        if (c.othersWriteTheLinksFolder) {
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("prefix/share/Caskel")).constData(), 0777), 0);
        }

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(BytesOf(sandbox.Path(usersLook)), usersLook.toUtf8()) << report.Lines().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
        EXPECT_TRUE(report.RemovedFiles().filter(data).isEmpty()) << report.RemovedFiles().join('\n').toStdString();
        EXPECT_EQ(LinesKeepingLinkedData(report, sandbox.Path(data), sandbox.Path(link)), 1)
            << report.Lines().join('\n').toStdString();
    }
}

// The way from the shared data folder's place to the folder the user's looks went into may
// pass more links than its own: one the install made beside it, a link in the program folder
// or a folder on the way that is a link. The folder the way really ends in stays, and so do the
// links that lead there, or the looks could no longer be reached.
TEST(ProductUninstaller, LooksReachedThroughAFurtherLinkStay)
{
    const QString data = QStringLiteral("prefix/lib/Caskel/Ombrel/data");
    const QString link = QStringLiteral("prefix/share/Caskel/Ombrel");
    const QString usersLook = data + "/ColorFilm/My_Look.f1s";
    const struct
    {
        const char* name;
        const char* linksText;
        const char* further;
        const char* furthersText;
    } cases[] = {
        {"through the install's other link beside it", "../Brevane/Ombrel", "prefix/share/Brevane/Ombrel",
         "../../lib/Caskel/Ombrel/data"},
        {"through a link in the program folder", "../../lib/Caskel/Ombrel/looks", "prefix/lib/Caskel/Ombrel/looks",
         "data"},
        {"through a folder on the way that is a link", "../../lib/current/data", "prefix/lib/current",
         "Caskel/Ombrel"},
        {"through a link the way climbs back out of", "../../bin/..", "prefix/bin", "lib/Caskel/Ombrel/data/ColorFilm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallationRecord record = LinkedLayoutRecord(sandbox);
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel");
        sandbox.MakeFile(usersLook);
        sandbox.MakeLink(link, c.linksText);
        sandbox.MakeLink(c.further, c.furthersText);
        record.shortcuts = {{"Shared data", sandbox.Path(link)}, {"Manual", sandbox.Path(c.further)}};
        ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(BytesOf(sandbox.Path(usersLook)), usersLook.toUtf8()) << report.Lines().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
        for (const QString& way : {link, QString::fromLatin1(c.further)}) {
            struct stat status = {};
            EXPECT_EQ(::lstat(QFile::encodeName(sandbox.Path(way)).constData(), &status), 0)
                << way.toStdString() << " is gone\n" << report.Lines().join('\n').toStdString();
        }
        EXPECT_EQ(LinesKeepingLinkedData(report, sandbox.Path(data), sandbox.Path(link)), 1)
            << report.Lines().join('\n').toStdString();
    }
}

// A way from the shared data folder's place that leaves the prefix or ends nowhere leads to
// nothing of the user's: the uninstall ends, the program goes, and what lies outside the prefix
// is not touched. One that cannot be followed to its end (it loops) might lead anywhere, the
// looks among it: the program folder's data/ stays whole, and the uninstall says why.
TEST(ProductUninstaller, AWayThatLeavesKeepsNoProgramFolderAndOneThatLoopsKeepsItsData)
{
    const QString link = QStringLiteral("prefix/share/Caskel/Ombrel");
    const QString data = QStringLiteral("prefix/lib/Caskel/Ombrel/data");
    const struct
    {
        const char* name;
        const char* linksText;
        bool dataStays;
    } cases[] = {
        {"a link to itself", "Ombrel", true},
        {"a loop through another link", "../Brevane/Ombrel", true},
        {"the root folder", "/", false},
        {"out of the prefix", "../../../outside", false},
        {"nothing", "../../lib/Caskel/Ombrel/none", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallationRecord record = LinkedLayoutRecord(sandbox);
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel");
        sandbox.MakeFile(data + "/ColorFilm/Film_Bypass.f1s");
        sandbox.MakeFile("outside/ColorFilm/Theirs.f1s");
        sandbox.MakeLink(link, c.linksText);
        sandbox.MakeLink("prefix/share/Brevane/Ombrel", "../Caskel/Ombrel");
        record.shortcuts = {{"Shared data", sandbox.Path(link)}};
        ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(sandbox.Exists(data + "/ColorFilm/Film_Bypass.f1s"), c.dataStays)
            << report.Lines().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
        EXPECT_TRUE(sandbox.Exists("outside/ColorFilm/Theirs.f1s"));
        EXPECT_EQ(LinesKeepingLinkedData(report, QString(), QString()), 0) << report.Lines().join('\n').toStdString();
        const QStringList keptWhole =
            report.Lines().filter(QStringLiteral("Shared data files: left '%1' as it is: ").arg(sandbox.Path(data)));
        EXPECT_EQ(keptWhole.size(), c.dataStays ? 1 : 0) << report.Lines().join('\n').toStdString();
    }
}

// An older record's prefix is the folder its program folder lies in, however the record
// spells that folder.
TEST(ProductUninstaller, AnOlderRecordsProgramFolderIsFoundHoweverItIsSpelled)
{
    for (const char* spelling : {"/lib/Caskel/Ombrel/", "//lib/./Caskel/Ombrel"}) {
        UninstallSandbox sandbox;
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel");
        sandbox.Registry().WriteRegistryText(RegistryRoot::LocalMachine, Installation, "StandalonePath32",
                                             sandbox.Path("prefix") + QString::fromLatin1(spelling));

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel")) << spelling;
        EXPECT_FALSE(report.HasFailures()) << spelling << ": " << report.Lines().join('\n').toStdString();
    }
}

TEST(ProductUninstaller, ProductNamesThatAreNotPlainNames)
{
    struct Case
    {
        QString name;
        bool plain;
    };
    const Case cases[] = {
        {"Ombrel", true},      {"Ombrel 2", true}, {"", false},       {"..", false},
        {"../Ombrel", false},  {"a/b", false},     {"a\\b", false},   {"Om..brel", false},
        {"Om\nbrel", false},   {".", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallationKey::IsPlainProductName(c.name), c.plain) << c.name.toStdString();
}

// A record whose format keeps what each file is lists a file without saying what it was:
// that file is not taken for one of an older record's, whose files cannot be told apart,
// and stays.
TEST(ProductUninstaller, AFileWithoutItsIdentityIsNotAnOlderRecordsFile)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);
    sandbox.Registry().WriteRegistryText(RegistryRoot::LocalMachine, Installation, "Format", "2");

    const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

    EXPECT_TRUE(sandbox.Exists("prefix/lib/Brevane/Quindle 3/ombrel-only.so"));
    EXPECT_TRUE(report.Lines().contains(
        QStringLiteral("Shared component files: refused to delete '%1': it is no longer what the installation wrote")
            .arg(sandbox.Path("prefix/lib/Brevane/Quindle 3/ombrel-only.so"))))
        << report.Lines().join('\n').toStdString();
}

// A record that someone besides its owner may write is not believed, and the words say why:
// what lets others write it, and whose a record must be; the user's own record (the user runs
// the uninstaller of an install into ~/.local) is as good as root's, so "only root" is untrue.
TEST(ProductUninstaller, ARecordOthersMayWriteIsRefusedWithWhatLetsThemWriteIt)
{
    const QString record = QStringLiteral("etc/xdg/Caskel/Ombrel.conf");
    struct Case
    {
        const char* name;
        bool (*change)(const QString& record);
        const char* said;
    };
    const Case cases[] = {
        {"anyone may write it", [](const QString& path) { return ::chmod(QFile::encodeName(path).constData(), 0666) == 0; },
         "may be written by others than its owner: everyone"},
        {"its access control list lets another user write it", [](const QString& path) { return LetNobodyWrite(path, 7); },
         "may be written by others than its owner: whoever its access control list names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        RecordOmbrel(sandbox, {});
        if (!c.change(sandbox.Path(record)))
            GTEST_SKIP() << "this file system keeps no access control lists: " << std::strerror(errno);

        const QString said = ProductUninstaller::DistrustedRecord("Ombrel", sandbox.Folders());

        EXPECT_TRUE(said.startsWith(QStringLiteral("The installation record of Ombrel cannot be believed: %1 %2.")
                                        .arg(sandbox.Path(record), QLatin1String(c.said))))
            << said.toStdString();
        EXPECT_TRUE(said.contains("to root or to the user running the uninstaller")) << said.toStdString();
        EXPECT_FALSE(said.contains("Only root")) << said.toStdString();
    }
}

} // namespace

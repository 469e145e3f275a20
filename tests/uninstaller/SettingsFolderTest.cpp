#include <QFile>
#include <gtest/gtest.h>

#include "InProcessUninstall.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");
// A look the user saved over under a factory look's name, and a manual, in the shared data
// folder: for the prefix ~/.local that is the user's own settings folder.
const char* const Look = "share/Caskel/Ombrel/ColorFilm/Mood_Gritty.f1s";
const char* const Manual = "share/Caskel/Ombrel/manual.pdf";

void Overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

// The record of an older install lists both files there. Nothing in that folder goes, whatever
// the record lists: a file the record cannot tell from the user's, or that is still what the
// install wrote, is named as left, and the run is not a complete one.
TEST(SettingsFolder, NothingInItGoesWhateverARecordLists)
{
    const struct
    {
        const char* name;
        bool identities;
        bool lookNamed;
    } cases[] = {
        {"a manifest without a format or identities", false, true},
        {"a record that says what each file was", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallationRecord record;
        record.product = QStringLiteral("Ombrel");
        record.prefix = sandbox.Path("prefix");
        record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel");
        for (const char* file : {Look, Manual}) {
            const QString path = sandbox.MakeFile(QStringLiteral("prefix/") + file);
            record.files.append(path);
            if (c.identities)
                record.identities.insert(path, FileIdentity::OfPath(path));
        }
        if (c.identities)
            record.format = InstallationKey::FormatWithIdentities;
        ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));
        Overwrite(sandbox.Path(QStringLiteral("prefix/") + Look), "the user's own look");

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(BytesOf(sandbox.Path(QStringLiteral("prefix/") + Look)), QByteArray("the user's own look"));
        EXPECT_TRUE(sandbox.Exists(QStringLiteral("prefix/") + Manual)) << report.Lines().join('\n').toStdString();
        EXPECT_TRUE(report.RemovedFiles().filter("share/Caskel/Ombrel").isEmpty())
            << report.RemovedFiles().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
        const QString left = QStringLiteral("Shared data files: left '%1': ");
        EXPECT_EQ(report.Lines().filter(left.arg(sandbox.Path(QStringLiteral("prefix/") + Manual))).size(), 1)
            << report.Lines().join('\n').toStdString();
        EXPECT_EQ(report.Lines().filter(left.arg(sandbox.Path(QStringLiteral("prefix/") + Look))).size(),
                  c.lookNamed ? 1 : 0)
            << report.Lines().join('\n').toStdString();
    }
}

// The user's own uninstall of ~/.local with such an older record: the user's settings folder
// keeps both files, and the line that says the user's settings stay there is true.
TEST(SettingsFolder, TheUsersOwnLocalKeepsItAndSaysSoTruly)
{
    UninstallSandbox sandbox;
    const FinishedProcess install = InstallBuild(sandbox, "home/.local");
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    const QString settingsFolder = sandbox.Path("home/.local/share/Caskel/Ombrel");
    SettingsRegistry system(QString(), sandbox.Path("home/.local/etc/xdg"));
    InstallationRecord record = InstallationRecord::Read(system, "Ombrel");
    for (const char* file : {Look, Manual})
        record.files.append(sandbox.MakeFile(QStringLiteral("home/.local/") + file));
    record.format = 0;
    record.identities.clear();
    ASSERT_TRUE(system.DeleteRegistryValue(RegistryRoot::LocalMachine, Installation, "Format"));
    ASSERT_TRUE(record.Write(sandbox.Path("home/.local/etc/xdg")));

    const FinishedProcess uninstall =
        RunProcess(sandbox.Path("home/.local/bin/brevane-uninstall"), {"Ombrel"}, UnattendedEnvironment());

    for (const char* file : {Look, Manual})
        EXPECT_TRUE(sandbox.Exists(QStringLiteral("home/.local/") + file)) << file << "\n" << uninstall.output.toStdString();
    EXPECT_TRUE(uninstall.output.contains(QStringLiteral("Your own settings stay in %1").arg(settingsFolder)))
        << uninstall.output.toStdString();
    EXPECT_TRUE(uninstall.output.contains(QStringLiteral("left '%1/manual.pdf'").arg(settingsFolder)))
        << uninstall.output.toStdString();
    EXPECT_EQ(uninstall.exitCode, 4) << uninstall.output.toStdString();
    EXPECT_FALSE(sandbox.Exists("home/.local/bin/ombrel")) << uninstall.output.toStdString();
}

// A session whose data folder puts the user's settings folder in the program folder: the
// uninstall removes that folder whole, so it never says the settings stay there.
TEST(SettingsFolder, NothingSaysSettingsInTheProgramFolderStay)
{
    UninstallSandbox sandbox;
    const FinishedProcess install = InstallBuild(sandbox, "home/.local");
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    const QString programFolder = sandbox.Path("home/.local/lib/Caskel/Ombrel");

    const FinishedProcess uninstall =
        RunProcess(sandbox.Path("home/.local/bin/brevane-uninstall"), {"Ombrel"},
                   UnattendedEnvironment({{"XDG_DATA_HOME", sandbox.Path("home/.local/lib")}}));

    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_FALSE(sandbox.Exists("home/.local/lib/Caskel/Ombrel")) << uninstall.output.toStdString();
    EXPECT_FALSE(uninstall.output.contains(QStringLiteral("Your own settings stay in %1").arg(programFolder)))
        << uninstall.output.toStdString();
}

// A session whose data folder puts the user's settings folder in the program folder, where the
// user saved a look: in a folder of its own there, in the program folder's shared data, or the
// program folder itself. The look stays, byte for byte, with the entry of the program folder
// that holds it, which is named with the settings folder; the run ends with status 4 and keeps
// the uninstaller. Once the look is moved out, a run again removes the rest and ends complete.
TEST(SettingsFolder, WhatTheUserSavedInTheProgramFolderStaysAndIsNamed)
{
    const QString programFolder = QStringLiteral("home/.local/lib/Caskel/Ombrel");
    const struct
    {
        const char* name;
        QString dataFolder; // XDG_DATA_HOME, relative to the sandbox
        QString kept;       // the program folder's entry that stays for the look
    } cases[] = {
        {"a folder of its own in the program folder", programFolder + "/mine", programFolder + "/mine"},
        {"the program folder's shared data", programFolder + "/share", programFolder + "/share"},
        {"the program folder itself", QStringLiteral("home/.local/lib"), programFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        const FinishedProcess install = InstallBuild(sandbox, "home/.local");
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        const QString settingsFolder = c.dataFolder + QStringLiteral("/Caskel/Ombrel");
        const QString look = settingsFolder + QStringLiteral("/ColorFilm/My_Look.f1s");
        sandbox.MakeFile(look);
        Overwrite(sandbox.Path(look), "the user's own look");
        const QProcessEnvironment environment = UnattendedEnvironment({{"XDG_DATA_HOME", sandbox.Path(c.dataFolder)}});

        const FinishedProcess first =
            RunProcess(sandbox.Path("home/.local/bin/brevane-uninstall"), {"Ombrel"}, environment);

        EXPECT_EQ(BytesOf(sandbox.Path(look)), QByteArray("the user's own look")) << first.output.toStdString();
        EXPECT_EQ(first.exitCode, 4) << first.output.toStdString();
        EXPECT_TRUE(first.output.contains(QStringLiteral("left '%1' as it is: your own settings folder '%2'")
                                              .arg(sandbox.Path(c.kept), sandbox.Path(settingsFolder))))
            << first.output.toStdString();
        EXPECT_TRUE(sandbox.Exists("home/.local/bin/brevane-uninstall")) << first.output.toStdString();
        EXPECT_FALSE(sandbox.Exists("home/.local/bin/ombrel")) << first.output.toStdString();
        ASSERT_TRUE(QFile::remove(sandbox.Path(look)));

        const FinishedProcess second =
            RunProcess(sandbox.Path("home/.local/bin/brevane-uninstall"), {"Ombrel"}, environment);

        EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
        EXPECT_FALSE(sandbox.Exists(programFolder)) << second.output.toStdString();
    }
}

// A record that names the shared data folder as a folder to remove whole (as its program folder,
// as a plug-in's folder) or as a folder the install made: whatever a record says, nothing in it
// goes, and neither does the folder, even an empty one.
TEST(SettingsFolder, NoRecordMakesItAFolderToRemove)
{
    const QString folder = QStringLiteral("prefix/share/Caskel/Ombrel");
    const struct
    {
        const char* name;
        bool asProgramFolder;
        bool asPluginFolder;
        bool asMadeFolder;
    } cases[] = {
        {"as the program folder", true, false, false},
        {"as a plug-in's folder", false, true, false},
        {"as a folder the install made, empty", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        const QString look = folder + QStringLiteral("/ColorFilm/My_Look.f1s");
        if (c.asMadeFolder) {
            sandbox.MakeFolder(folder);
        } else {
            sandbox.MakeFile(look);
        }
        InstallationRecord record;
        record.product = QStringLiteral("Ombrel");
        record.prefix = sandbox.Path("prefix");
        record.programFolder = sandbox.Path(c.asProgramFolder ? folder : QStringLiteral("prefix/lib/Caskel/Ombrel"));
        record.files = QStringList{sandbox.Path(look)};
        if (c.asMadeFolder)
            record.folders = QStringList{sandbox.Path(folder)};
        ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));
        if (c.asPluginFolder) {
            ASSERT_TRUE(sandbox.Registry().WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/hosts/Editor",
                                                             "PluginPath", sandbox.Path(folder)));
        }

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_TRUE(sandbox.Exists(c.asMadeFolder ? folder : look)) << report.Lines().join('\n').toStdString();
        EXPECT_TRUE(report.RemovedFiles().isEmpty()) << report.RemovedFiles().join('\n').toStdString();
    }
}

} // namespace

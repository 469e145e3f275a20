#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

// The places root's lines of the steps that look for mounts and remove the program folder are
// about (the first each names), in the order of the lines.
QStringList PlacesNamed(const QString& output)
{
    static const QRegularExpression line(
        QStringLiteral("^  (Mounted file systems|Program folder): (left|could not delete) '([^']*)'"));
    QStringList places;
    for (const QString& text : output.split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            places.append(match.captured(3));
    }
    return places;
}

// The program folder holds places that stay: a file nobody may remove, two folders with
// the user's photos mounted on them and entries of a user's. Each is named in a line of its
// own, and so is each folder that stays for them (the program folder, and the folder of the
// file nobody may remove), up to the report's bound; past it, the lines are counted. The
// uninstaller stays, to be run again.
TEST(PlacesLeft, EachIsNamedUpToTheReportsBound)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const int usersEntries : {8, UninstallReport::MostKept + 50}) {
        SCOPED_TRACE(usersEntries);
        UninstallSandbox sandbox;
        InstallUninstallerAlone(sandbox);
        const QString program = QStringLiteral("prefix/lib/Caskel/Ombrel/");
        QStringList places;
        for (int i = 0; i < usersEntries; ++i) {
            const QString entry = i % 2 == 0 ? sandbox.MakeFile(program + QStringLiteral("theirs-%1.txt").arg(i))
                                             : sandbox.MakeFolder(program + QStringLiteral("theirs-%1").arg(i));
            ASSERT_TRUE(GiveTo(entry, Nobody()));
            places.append(entry);
        }
        sandbox.MakeFile("home/Pictures/beach.jpg");
        for (const char* mounted : {"photos-1", "photos-2"})
            places.append(sandbox.MakeFolder(program + QLatin1String(mounted)));
        const int stuckFolder = ::open(QFile::encodeName(sandbox.MakeFolder(program + "stuck")).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool stuck = SetStuck(stuckFolder, true);
        if (stuck)
            places += {sandbox.Path(program + "stuck/stuck"), sandbox.Path(program + "stuck")};
        places.append(sandbox.Path(program.chopped(1)));

        const FinishedProcess run =
            RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                          {{"home/Pictures", program + "photos-1"}, {"home/Pictures", program + "photos-2"}});

        SetStuck(stuckFolder, false);
        ::close(stuckFolder);
        EXPECT_EQ(run.exitCode, 4) << run.output.left(4000).toStdString();
        const QStringList named = PlacesNamed(run.output);
        const int kept = std::min<int>(places.size(), UninstallReport::MostKept);
        EXPECT_EQ(named.size(), kept) << run.output.left(4000).toStdString();
        EXPECT_EQ(QSet<QString>(named.begin(), named.end()).size(), named.size()) << run.output.left(4000).toStdString();
        for (const QString& place : named)
            EXPECT_TRUE(places.contains(place)) << place.toStdString();
        // Past the bound: the places, and the line that says the uninstaller stays.
        if (places.size() > kept) {
            EXPECT_TRUE(run.output.contains(QStringLiteral("\n  ... and %1 more\n").arg(places.size() + 1 - kept)))
                << run.output.right(4000).toStdString();
        }
        EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << run.output.left(4000).toStdString();
    }
}

// The line that names a folder left for a place in it that stays.
QString StaysIn(const UninstallSandbox& sandbox, const QString& folder, const QString& place)
{
    return QStringLiteral("left '%1': '%2' stays in it").arg(sandbox.Path(folder), sandbox.Path(place));
}

// The record lists a file outside the product's folders, still what the install wrote, that no
// step removes: in a folder the install made, where no list of shared-component files lets it
// go; behind a link of root's in the prefix (the install wrote through it), or outside the
// prefix. It stays, is named, and so is the folder the install made that stays for it; the
// status says something stayed. The uninstaller stays where a run can remove the file once
// nothing else uses it, and a second run, once it is gone, removes the rest and ends complete;
// it goes where no run reaches the file, behind a link or outside the prefix.
TEST(PlacesLeft, AListedFileNoStepRemovesIsNamedWithTheFoldersAboveIt)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    const struct
    {
        const char* name;
        const char* listed; // as the record names it, relative to the sandbox
        const char* lies;   // where it lies
        const char* madeFolder; // the folder the install made for it; none when null
        bool reached;
    } cases[] = {
        {"in a folder the install made", "prefix/share/doc/notes.txt", "prefix/share/doc/notes.txt", "prefix/share/doc",
         true},
        {"behind a link of root's", "prefix/share/docs/notes.txt", "outside/docs/notes.txt", nullptr, false},
        {"outside the prefix", "outside/notes.txt", "outside/notes.txt", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        sandbox.MakeFile(c.lies);
        sandbox.MakeLink("prefix/share/docs", "../../outside/docs");
        InstallUninstallerAlone(sandbox, {c.listed});
        if (c.madeFolder) {
            InstallationRecord record =
                InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg")), "Ombrel");
            record.folders = QStringList{sandbox.Path(c.madeFolder)};
            ASSERT_TRUE(record.Write(sandbox.Path("prefix/etc/xdg")));
        }

        const FinishedProcess first = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(first.exitCode, 4) << first.output.toStdString();
        EXPECT_TRUE(sandbox.Exists(c.lies));
        EXPECT_TRUE(first.output.contains(QStringLiteral("left '%1': ").arg(sandbox.Path(c.listed))))
            << first.output.toStdString();
        if (c.madeFolder) {
            EXPECT_TRUE(first.output.contains(StaysIn(sandbox, c.madeFolder, c.listed))) << first.output.toStdString();
        }
        EXPECT_EQ(sandbox.Exists("prefix/bin/brevane-uninstall"), c.reached) << first.output.toStdString();
        if (!c.reached)
            continue;
        ASSERT_TRUE(QFile::remove(sandbox.Path(c.lies)));

        const FinishedProcess second = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
        EXPECT_FALSE(sandbox.Exists(c.madeFolder));
        EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall"));
    }
}

// The record names places no run reaches: a folder the install made outside the prefix, and
// places spelled with "..", inside the prefix or out of it, a listed file's or a made folder's.
// Where something stands there, it stays and is named, and the status says something stayed;
// as no run removes it, it keeps no uninstaller. Where nothing does, nothing stayed.
TEST(PlacesLeft, APlaceTheRecordNamesWhereNoRunReachesIsNamedWhereSomethingStands)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    const struct
    {
        const char* name;
        const char* recorded; // as the record names it, relative to the sandbox
        const char* lies;     // where it lies; nothing there when null
        bool folder;          // a made folder the record names, else a listed file
    } cases[] = {
        {"a made folder outside the prefix", "outside/made", "outside/made", true},
        {"a made folder spelled with '..'", "prefix/share/../made", "prefix/made", true},
        {"a made folder outside, spelled with '..'", "prefix/../outside/made", "outside/made", true},
        {"a listed file spelled with '..'", "prefix/share/../notes.txt", "prefix/notes.txt", false},
        {"a listed file outside, spelled with '..'", "prefix/../outside/notes.txt", "outside/notes.txt", false},
        {"nothing where a made folder outside was", "outside/made", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        if (c.lies)
            c.folder ? sandbox.MakeFolder(c.lies) : sandbox.MakeFile(c.lies);
        InstallUninstallerAlone(sandbox, c.folder ? QStringList() : QStringList{c.recorded});
        if (c.folder) {
            InstallationRecord record =
                InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg")), "Ombrel");
            record.folders = QStringList{sandbox.Path(c.recorded)};
            ASSERT_TRUE(record.Write(sandbox.Path("prefix/etc/xdg")));
        }

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        const QString named = QStringLiteral("left '%1': ").arg(sandbox.Path(c.recorded));
        EXPECT_EQ(run.exitCode, c.lies ? 4 : 0) << run.output.toStdString();
        EXPECT_EQ(run.output.contains(named), c.lies != nullptr) << run.output.toStdString();
        if (c.lies) {
            EXPECT_TRUE(sandbox.Exists(c.lies));
        }
        EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall")) << run.output.toStdString();
    }
}

// Places in the program folder that nobody may remove, root included: a file that may not
// change, a folder whose entries may not change with a file in it, a file that may only grow.
// Each is named with the system's reason, and so is every folder that stays for them: the
// program folder's subfolders, the program folder and the folders the install made above it.
// The uninstaller stays, and once they may go, a second run finishes the job.
TEST(PlacesLeft, WhatCannotGoKeepsTheUninstallerAndTheFoldersItKeepsAreNamed)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    const FinishedProcess install = InstallBuild(sandbox);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    const QString program = QStringLiteral("prefix/lib/Caskel/Ombrel");
    const int looks = ::open(QFile::encodeName(sandbox.MakeFolder(program + "/data/Looks")).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    sandbox.MakeFile(program + "/frozen/kept.txt");
    sandbox.MakeFile(program + "/log.txt");
    const bool stuck = SetStuck(looks, true) && SetFolderStuck(sandbox.Path(program + "/frozen"), true)
                       && SetAppendOnly(sandbox.Path(program + "/log.txt"), true);
    const auto unstick = [&] {
        SetStuck(looks, false);
        SetFolderStuck(sandbox.Path(program + "/frozen"), false);
        SetAppendOnly(sandbox.Path(program + "/log.txt"), false);
        ::close(looks);
    };
    if (!stuck) {
        unstick();
        GTEST_SKIP() << "the file system keeps no files that nobody may change";
    }

    const FinishedProcess first = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    unstick();
    EXPECT_EQ(first.exitCode, 4) << first.output.toStdString();
    for (const char* place : {"/data/Looks/stuck", "/frozen/kept.txt", "/log.txt"}) {
        EXPECT_TRUE(first.output.contains(QStringLiteral("could not delete '%1': ").arg(sandbox.Path(program + place))))
            << place << "\n" << first.output.toStdString();
    }
    const struct
    {
        QString folder;
        QString place;
    } kept[] = {
        {program + "/data/Looks", program + "/data/Looks/stuck"},
        {program + "/data", program + "/data/Looks"},
        {program + "/frozen", program + "/frozen/kept.txt"},
        {"prefix/lib/Caskel", program},
        {"prefix/lib", "prefix/lib/Caskel"},
    };
    for (const auto& k : kept)
        EXPECT_TRUE(first.output.contains(StaysIn(sandbox, k.folder, k.place))) << k.folder.toStdString() << "\n"
                                                                                  << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("left '%1': '").arg(sandbox.Path(program))))
        << first.output.toStdString();
    EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << first.output.toStdString();
    EXPECT_TRUE(sandbox.Exists(program + "/brevane-uninstall")) << first.output.toStdString();

    const FinishedProcess second = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
}

} // namespace

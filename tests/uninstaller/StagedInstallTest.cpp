#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

// Root's staged install (scripts/install-owners-stage.sh) records what another user staged and
// then puts it into the prefix with brevane-install. It extracted it there with tar: a full disk
// left the uninstaller's two parts as empty files, which ran as an empty script and ended 0
// having removed nothing; a stop left tar's empty placeholders where links go, which the
// uninstaller kept and an install again refused. Now every file is written whole beside the
// prefix's files before any is moved into its place.

namespace {

// What the uninstall leaves of an installation: its record, the record's folders, and the
// share folder the sandbox made before the install.
const char* const RecordAlone = "etc etc/xdg etc/xdg/Caskel share";
const char* const ProgramFolder = "lib/Caskel/Ombrel";
// The staging's links, the install's shortcuts: their names, places and texts, below the prefix.
const char* const Links[][3] = {
    {"Uninstall", "bin/brevane-uninstall", "../lib/Caskel/Ombrel/brevane-uninstall"},
    {"Launcher", "share/applications/ombrel.desktop", "../../lib/Caskel/Ombrel/ombrel.desktop"},
};
constexpr int Looks = 20;

QString Stage(const UninstallSandbox& sandbox)
{
    return sandbox.Path("stage") + sandbox.Path("prefix");
}

// The files of the staging, below the prefix, sorted as the install puts them in place.
QStringList StagedFiles()
{
    QStringList files = {"lib/Caskel/Ombrel/brevane-uninstall", "lib/Caskel/Ombrel/brevane-uninstall-user",
                         "lib/Caskel/Ombrel/ombrel.desktop"};
    for (int i = 0; i < Looks; ++i)
        files.append(QStringLiteral("lib/Caskel/Ombrel/share/Caskel/Ombrel/Looks/look-%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    return files;
}

// Stages what root unpacks from another user's staging: this build's uninstaller, a launcher,
// looks whose text holds version, and links outside the program folder into it.
void MakeStaging(const UninstallSandbox& sandbox, const QString& version)
{
    QDir(sandbox.Path("stage")).removeRecursively();
    const QString stage = Stage(sandbox);
    for (const QString& file : StagedFiles()) {
        QDir().mkpath(QFileInfo(stage + "/" + file).path());
        const QString name = QFileInfo(file).fileName();
        if (name.startsWith("brevane-uninstall")) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(OMBREL_BUILD_DIR "/src/uninstaller/") + name, stage + "/" + file));
            ::chmod(QFile::encodeName(stage + "/" + file).constData(), 0755);
            continue;
        }
        QFile text(stage + "/" + file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QStringLiteral("%1 of %2\n").arg(name, version).toUtf8());
    }
    for (const auto& link : Links) {
        QDir().mkpath(QFileInfo(stage + "/" + link[1]).path());
        ASSERT_TRUE(QFile::link(QString::fromLatin1(link[2]), stage + "/" + link[1]));
    }
}

// The commands that record the staging as root's staged install does, before it copies, and
// that put it in place.
QStringList RecordCommand(const UninstallSandbox& sandbox)
{
    const QString prefix = sandbox.Path("prefix");
    QStringList command = {OMBREL_BUILD_DIR "/src/uninstaller/brevane-record-installation", prefix + "/etc/xdg", "Ombrel",
                           prefix, prefix + "/" + ProgramFolder, "--destdir", sandbox.Path("stage")};
    for (const char* folder : {"bin", "lib", "lib/Caskel", "lib/Caskel/Ombrel", "share/applications"})
        command += {"--folder", prefix + "/" + folder};
    // Every file and link the staging holds, as the staged install lists them.
    QDirIterator staged(Stage(sandbox), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (staged.hasNext())
        command += {"--file", prefix + staged.next().mid(Stage(sandbox).size())};
    for (const auto& link : Links)
        command += {"--shortcut", QStringLiteral("%1=%2/%3").arg(link[0], prefix, link[1])};
    return command;
}

QStringList PlaceCommand(const UninstallSandbox& sandbox)
{
    return {OMBREL_BUILT_INSTALLER, "place-staged", "Ombrel", Stage(sandbox), sandbox.Path("prefix"), ProgramFolder};
}

FinishedProcess RunCommand(const QStringList& command)
{
    return RunProcess(command.first(), command.mid(1), QProcessEnvironment::systemEnvironment());
}

// An empty file at path (its folders made), with mode.
void MakeEmptyFile(const QString& path, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile(path).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// A command as one line of a shell script.
QString Quoted(const QStringList& command)
{
    QStringList quoted;
    for (const QString& argument : command)
        quoted.append("'" + argument + "'");
    return quoted.join(' ');
}

// What stands in the prefix that is none of what the staging (or the earlier one) put there
// whole: a file where a link goes, a file that is no staged file byte for byte, the private
// folder (unless a kill, which gives no time to remove it, may leave it). Empty when every
// place is whole or as it was.
QString Unwhole(const UninstallSandbox& sandbox, const QHash<QString, QByteArray>& earlier, bool killed = false)
{
    QStringList found;
    const QString prefix = sandbox.Path("prefix");
    for (const auto& link : Links) {
        const QFileInfo place(prefix + "/" + link[1]);
        if (place.exists() && !place.isSymLink())
            found.append(QStringLiteral("a file where the link %1 goes").arg(link[1]));
    }
    for (const QString& file : StagedFiles()) {
        const QString place = prefix + "/" + file;
        if (QFileInfo::exists(place) && BytesOf(place) != BytesOf(Stage(sandbox) + "/" + file)
            && BytesOf(place) != earlier.value(file))
            found.append(QStringLiteral("%1 is neither the staged file nor the earlier one").arg(file));
    }
    if (!killed && QFileInfo::exists(prefix + "/" + ProgramFolder + "/.installing"))
        found.append("the private folder stays");
    if (QFileInfo::exists(prefix + "/" + ProgramFolder)
        && (StatusOf(prefix + "/" + ProgramFolder).st_mode & 07777) != 0755)
        found.append("the program folder is closed to others");
    return found.join("; ");
}

// Stopped by a TERM (as a stop of the install's script sends its steps) at each step of the
// copy, strace sending it as the copy makes that call, into an empty prefix and over an earlier
// install: each place is whole or as it was, and the uninstaller in place, or an install again
// and its uninstaller where none is in place, removes everything but the record, status 0.
// Killed, the copy leaves its private folder too, in the program folder the record names, and
// the same removes it.
TEST(StagedInstall, AStopAtAnyStepOfTheCopyLeavesEachPlaceWholeOrAsItWas)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "needs strace, to stop the copy at a step of its own";
    struct Step
    {
        const char* what;
        const char* call;
        int when;
        const char* signal;
    };
    const Step steps[] = {
        {"while it writes the files", "fchmod", 3, "TERM"},
        {"as it puts the first file in place", "renameat,renameat2", 1, "TERM"},
        {"halfway through putting the files in place", "renameat,renameat2", 12, "TERM"},
        {"as it puts the links in place", "renameat,renameat2", 24, "TERM"},
        {"while it writes the files", "fchmod", 3, "KILL"},
        {"halfway through putting the files in place", "renameat,renameat2", 12, "KILL"},
    };
    for (const Step& step : steps) {
        for (const bool overEarlier : {false, true}) {
            SCOPED_TRACE(QStringLiteral("stopped by SIG%1 %2, %3")
                             .arg(step.signal, step.what, overEarlier ? "over an earlier install" : "into an empty prefix")
                             .toStdString());
            const bool killed = QLatin1String(step.signal) == QLatin1String("KILL");
            UninstallSandbox sandbox;
            QHash<QString, QByteArray> earlier;
            if (overEarlier) {
                MakeStaging(sandbox, "the earlier install");
                ASSERT_EQ(RunCommand(RecordCommand(sandbox)).exitCode, 0);
                const FinishedProcess placed = RunCommand(PlaceCommand(sandbox));
                ASSERT_EQ(placed.exitCode, 0) << placed.output.toStdString();
                for (const QString& file : StagedFiles())
                    earlier.insert(file, BytesOf(sandbox.Path("prefix/" + file)));
            }
            MakeStaging(sandbox, "this install");
            ASSERT_EQ(RunCommand(RecordCommand(sandbox)).exitCode, 0);

            const FinishedProcess stopped =
                RunCommand(QStringList{"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                QStringLiteral("trace=%1").arg(step.call), "-e",
                                QStringLiteral("inject=%1:signal=%2:when=%3").arg(step.call, step.signal).arg(step.when)}
                    + PlaceCommand(sandbox));

            if (!killed) {
                EXPECT_EQ(stopped.exitCode, 128 + 15) << stopped.output.toStdString();
                EXPECT_TRUE(stopped.output.contains("Ombrel was not completely installed: stopped by SIGTERM"))
                    << stopped.output.toStdString();
            }
            EXPECT_EQ(Unwhole(sandbox, earlier, killed).toStdString(), "") << stopped.output.toStdString();
            if (!sandbox.Exists("prefix/bin/brevane-uninstall")) {
                const FinishedProcess again = RunCommand(PlaceCommand(sandbox));
                ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
            }
            const FinishedProcess uninstall = RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment());
            EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
            EXPECT_EQ(FilesBelow(sandbox.Path("prefix")).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
            EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), RecordAlone)
                << uninstall.output.toStdString();
        }
    }
}

// Onto a file system with room for less than the uninstaller, into an empty prefix and over an
// earlier install: the copy fails before it has put anything in place, its private folder and
// the folders it made on the way to it removed (the room is the disk's again), and says so; the
// prefix holds what it held before, byte for byte. Once there is room it installs whole, and its uninstaller removes everything
// but the record, status 0.
TEST(StagedInstall, AFullDiskLeavesThePrefixAsItWasAndInstallsOnceThereIsRoom)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap, for a small file system of its own";
    const qint64 megabyte = 1024 * 1024;
    const qint64 uninstallers = QFileInfo(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall").size()
                                + QFileInfo(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall-user").size();
    for (const bool overEarlier : {false, true}) {
        SCOPED_TRACE(overEarlier ? "over an earlier install" : "into an empty prefix");
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        MakeStaging(sandbox, "this install");
        QString earlier;
        if (overEarlier) {
            // The earlier install's own files, written in the small file system, whose looks differ.
            sandbox.MakeFolder("earlier");
            ASSERT_TRUE(QFile::rename(Stage(sandbox), sandbox.Path("earlier/staged")));
            MakeStaging(sandbox, "the earlier install");
            earlier = QStringLiteral("%1 >/dev/null && %2 && rm -r '%3' && mv '%4' '%3' || exit; ")
                          .arg(Quoted(RecordCommand(sandbox)), Quoted(PlaceCommand(sandbox)), Stage(sandbox),
                               sandbox.Path("earlier/staged"));
        }
        const qint64 size = 2 * uninstallers + 16 * megabyte;
        // Every entry, with what each file holds.
        const QString listing = QStringLiteral("(cd '%1' && find . -mindepth 1 -printf '%y %P ' "
                                               "-exec sh -c 'if test -f \"$0\" && ! test -L \"$0\"; then md5sum <\"$0\"; else echo; fi' {} \\; "
                                               "| sort)")
                                    .arg(prefix);
        // The share folder was there before, as in the sandbox's prefix.
        const QString script =
            QStringLiteral("mkdir '%1/share' || exit; ").arg(prefix) + earlier
            + QStringLiteral("%1 >'%2/before'; %3 >/dev/null || exit; "
                             "head -c $(($(df -B1 --output=avail '%4' | tail -n 1) - %5)) /dev/zero >'%4/filler'; "
                             "%6; echo \"on the full disk ended $?\"; rm '%4/filler'; "
                             "%1 >'%2/after'; "
                             "%6 >/dev/null; echo \"with room ended $?\"; "
                             "'%4/bin/brevane-uninstall' Ombrel >/dev/null; echo \"uninstall ended $?\"; "
                             "cd '%4' && find . -mindepth 1 -printf '%y %P\\n' | sort")
                  .arg(listing, sandbox.Path("outside"), Quoted(RecordCommand(sandbox)), prefix)
                  .arg(megabyte)
                  .arg(Quoted(PlaceCommand(sandbox)));
        QProcessEnvironment environment = InstallEnvironment();
        environment.insert(UnattendedEnvironment());

        const FinishedProcess run = RunProcess(QStandardPaths::findExecutable("bwrap"),
                                               {"--die-with-parent", "--dev-bind", "/", "/", "--size",
                                                QString::number(size), "--tmpfs", prefix, "--", "sh", "-c", script},
                                               environment, sandbox.Path(""));

        const std::string said = run.output.toStdString();
        EXPECT_TRUE(run.output.contains("\non the full disk ended 1\n")) << said;
        EXPECT_TRUE(run.output.simplified().contains(
            QStringLiteral("Nothing of it was put in its place: what it wrote first into %1/lib/Caskel/Ombrel/.installing "
                           "was removed, and what stood in %1 stands as it did.")
                .arg(prefix)))
            << said;
        // The record and its folders, written before, are the one thing that changed: no folder
        // the copy made on the way to the program folder stays either.
        const auto butTheRecord = [&](const char* file) {
            QStringList lines = QString::fromUtf8(BytesOf(sandbox.Path(QStringLiteral("outside/") + file))).split('\n');
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString& line) { return line.mid(2).startsWith("etc"); }),
                        lines.end());
            return lines.join('\n').toStdString();
        };
        EXPECT_EQ(butTheRecord("after"), butTheRecord("before")) << said;
        EXPECT_TRUE(run.output.contains("\nwith room ended 0\n")) << said;
        EXPECT_TRUE(run.output.endsWith(
            "uninstall ended 0\nd etc\nd etc/xdg\nd etc/xdg/Caskel\nd share\nf etc/xdg/Caskel/Ombrel.conf\n"))
            << said;
    }
}

} // namespace

namespace {

// An earlier install recorded, its copy stopped with an empty file of the mode where the
// launcher's link goes; this install staged.
void RecordedWithAnEmptyFileWhereALinkGoes(const UninstallSandbox& sandbox, mode_t mode)
{
    MakeStaging(sandbox, "the earlier install");
    ASSERT_EQ(RunCommand(RecordCommand(sandbox)).exitCode, 0);
    MakeEmptyFile(sandbox.Path("prefix/share/applications/ombrel.desktop"), mode);
    MakeStaging(sandbox, "this install");
}

// Judged before anything is recorded or written, outside the program folder only what the
// earlier install of the prefix made is replaced: a place its record names, still what it
// recorded there, or a link whose own text leads into the program folder (as installs made
// their shortcuts before they were recorded). Each name is judged as it is, a '[' in those
// beside it included (a list of CMake's took "bin/[a" to the list's end as one name, and judged
// none of them); a link is the administrator's for holding the same text as the staged one; a
// folder on the way that is a link, a staged link that leads anywhere but into the program
// folder (it would stand in the prefix as root's, for later installs to write through), one whose
// text passes through another staged link (which the system follows wherever it leads), and the
// private folder's name in the staging, are refused.
TEST(StagedInstall, OnlyWhatTheEarlierInstallMadeIsReplacedOutsideTheProgramFolder)
{
    struct Case
    {
        const char* name;
        void (*prepare)(const UninstallSandbox&);
        const char* refusal; // %1 the prefix; empty where the staging may be installed
    };
    // The earlier install put a link of its own outside the program folder, whose text leads
    // elsewhere: its record alone says it is the install's.
    const auto installedEarlier = [](const UninstallSandbox& sandbox) {
        MakeStaging(sandbox, "the earlier install");
        sandbox.MakeLink("stage" + sandbox.Path("prefix/bin/ombrel"), "/opt/ombrel");
        ASSERT_EQ(RunCommand(RecordCommand(sandbox)).exitCode, 0);
        ASSERT_EQ(RunCommand(PlaceCommand(sandbox)).exitCode, 0);
        MakeStaging(sandbox, "this install");
        sandbox.MakeLink("stage" + sandbox.Path("prefix/bin/ombrel"), "../lib/Caskel/Ombrel/ombrel");
    };
    const Case cases[] = {
        {"the administrator's file beside staged names with '['",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             for (const char* name : {"bin/[a", "bin/[b", "bin/[c", "bin/[d", "bin/[e", "bin/[f", "bin/[g", "bin/[h",
                                      "bin/backup"})
                 sandbox.MakeFile("stage" + sandbox.Path("prefix/") + name);
             sandbox.MakeFile("prefix/bin/backup");
         },
         "'%1/bin/backup' is a file, where the install puts a file of its own"},
        {"the administrator's link with the staged link's text",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeLink("stage" + sandbox.Path("prefix/bin/tool"), "/opt/admins-tool");
             sandbox.MakeLink("prefix/bin/tool", "/opt/admins-tool");
         },
         "'%1/bin/tool' is a link to '/opt/admins-tool', where the install puts its own link (to '/opt/admins-tool')"},
        {"the earlier install's links, as its record names them", installedEarlier, ""},
        {"the earlier install's link, changed since",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "the earlier install");
             ASSERT_EQ(RunCommand(RecordCommand(sandbox)).exitCode, 0);
             ASSERT_EQ(RunCommand(PlaceCommand(sandbox)).exitCode, 0);
             QFile::remove(sandbox.Path("prefix/share/applications/ombrel.desktop"));
             sandbox.MakeLink("prefix/share/applications/ombrel.desktop", "/opt/other.desktop");
         },
         "'%1/share/applications/ombrel.desktop' is a link to '/opt/other.desktop'"},
        {"the placeholder an earlier copy stopped halfway left where its record names a link",
         [](const UninstallSandbox& sandbox) { RecordedWithAnEmptyFileWhereALinkGoes(sandbox, 0); },
         ""},
        {"an empty file someone may read where the record names a link",
         [](const UninstallSandbox& sandbox) { RecordedWithAnEmptyFileWhereALinkGoes(sandbox, 0644); },
         "'%1/share/applications/ombrel.desktop' is a file, where the install puts a link to its program"},
        {"a link into the program folder, of an install before records",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeLink("prefix/bin/brevane-uninstall", "../lib/Caskel/Ombrel/brevane-uninstall");
         },
         ""},
        {"a folder of the prefix that is a link",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeFolder("outside/bin");
             sandbox.MakeLink("prefix/bin", sandbox.Path("outside/bin"));
         },
         "'%1/bin' is a link (to"},
        {"a staged link that leads out of the program folder, to a place of the system",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeLink("stage" + sandbox.Path("prefix/share/autostart"), "/etc");
         },
         "the staging holds the link 'share/autostart' to '/etc', which leads out of the program folder"},
        {"a staged link that climbs out of the prefix and back to a program folder's name",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeLink("stage" + sandbox.Path("prefix/bin/climber"), "../../../../../../../../lib/Caskel/Ombrel/ombrel");
         },
         "the staging holds the link 'bin/climber' to '../../../../../../../../lib/Caskel/Ombrel/ombrel', which leads "
         "out of the program folder"},
        // Read name by name the text stays in the program folder, but the system follows the
        // staged link b on the way, which leads two folders up from where it lies: the link leads
        // to lib/Caskel, and deeper folders and more ".." would take it anywhere.
        {"a staged link that leads out through another staged link on its way",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeFolder("stage" + sandbox.Path("prefix/lib/Caskel/Ombrel/d3"));
             sandbox.MakeLink("stage" + sandbox.Path("prefix/lib/Caskel/Ombrel/d1/d2/b"), "../../d3");
             sandbox.MakeFolder("stage" + sandbox.Path("prefix/lib/Caskel/Ombrel/d1/d2/d4"));
             sandbox.MakeLink("stage" + sandbox.Path("prefix/lib/Caskel/Ombrel/d1/d2/d4/a"), "../b/../..");
         },
         "the staging holds the link 'lib/Caskel/Ombrel/d1/d2/d4/a' to '../b/../..', which leads out of the program "
         "folder"},
        {"the private folder's name in the staging",
         [](const UninstallSandbox& sandbox) {
             MakeStaging(sandbox, "this install");
             sandbox.MakeFile("stage" + sandbox.Path("prefix/lib/Caskel/Ombrel/.installing/planted"));
         },
         "the staging holds 'lib/Caskel/Ombrel/.installing', where the install writes its files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        c.prepare(sandbox);
        const QString prefix = sandbox.Path("prefix");
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess judged = RunCommand({OMBREL_BUILT_INSTALLER, "judge-staged", "Ombrel", Stage(sandbox),
                                                   prefix, ProgramFolder, prefix, prefix + "/etc/xdg"});

        QString refusal = QString::fromLatin1(c.refusal);
        if (refusal.contains("%1"))
            refusal = refusal.arg(prefix);
        EXPECT_EQ(judged.exitCode, refusal.isEmpty() ? 0 : 1) << judged.output.toStdString();
        if (!refusal.isEmpty()) {
            EXPECT_TRUE(judged.output.simplified().startsWith("Ombrel was not installed, and nothing was written: "))
                << judged.output.toStdString();
            EXPECT_TRUE(judged.output.simplified().contains(refusal)) << judged.output.toStdString();
        }
        EXPECT_TRUE(sandbox.Snapshot() == before) << "the judgement changed the sandbox";
    }
}

// What another user staged may name only the places the layout installs: the program folder
// and what it holds, the shortcuts' places, and the folders on the way to them and to the
// record. Before, the staging could name any new place below the prefix, a program beside the
// system's in sbin/ or another command in bin/ among them, which the install put there and
// recorded for its uninstaller to remove; a launcher of another name, though it led into the
// program folder, as well. A staging of this very build is installed.
TEST(StagedInstall, AStagingNamesNoPlaceButThoseTheLayoutInstalls)
{
    struct Case
    {
        const char* name;
        const char* staged; // below the prefix; nothing more where empty
        const char* linkText; // the staged place is a link holding it; a file where empty
        const char* refusal; // the start of what the line says of the place; empty where it may be installed
    };
    const Case cases[] = {
        {"this build, staged", "", "", ""},
        {"a program beside the system's, in a folder of its own", "sbin/ls", "", "the staging holds 'sbin', "},
        {"another command", "bin/other", "", "the staging holds 'bin/other', "},
        {"another launcher, leading into the program folder", "share/applications/evil.desktop",
         "../../lib/Caskel/Ombrel/ombrel.desktop", "the staging holds 'share/applications/evil.desktop', "},
        {"another file beside the record", "etc/xdg/Caskel/other.conf", "", "the staging holds 'etc/xdg/Caskel/other.conf', "},
    };
    UninstallSandbox sandbox;
    const QString prefix = sandbox.Path("prefix");
    const FinishedProcess staged = InstallBuild(sandbox, prefix, "stage");
    ASSERT_EQ(staged.exitCode, 0) << staged.output.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString place = Stage(sandbox) + "/" + QLatin1String(c.staged);
        if (*c.linkText) {
            QDir().mkpath(QFileInfo(place).path());
            ASSERT_TRUE(QFile::link(QString::fromLatin1(c.linkText), place));
        } else if (*c.staged) {
            MakeEmptyFile(place, 0644);
        }

        const FinishedProcess judged =
            RunCommand({OMBREL_BUILT_INSTALLER, "judge-staged", "Ombrel", Stage(sandbox), prefix, ProgramFolder, prefix,
                        prefix + "/etc/xdg", "--leave-out", "etc/xdg/Caskel/Ombrel.conf"});

        EXPECT_EQ(judged.exitCode, *c.refusal ? 1 : 0) << judged.output.toStdString();
        EXPECT_TRUE(judged.output.simplified().contains(QLatin1String(c.refusal))) << judged.output.toStdString();
        if (*c.staged) {
            ASSERT_TRUE(QFile::remove(place));
            QDir(Stage(sandbox)).rmpath(QFileInfo(QLatin1String(c.staged)).path());
        }
    }
}

// The copy holds on its own what the judge found, whatever ran before it: it takes a staging
// only from a folder nobody else can change, every folder on the way to it the installer's own
// and written by nobody else, up to one closed to others (as the folder root unpacks it into
// is). Before, it copied from wherever it was told, and another user who could change the
// staging after it was judged had root install whatever they put there in its place.
TEST(StagedInstall, TheCopyTakesAStagingOnlyFromAFolderNobodyElseCanChange)
{
    struct Case
    {
        const char* name;
        const char* folder; // relative to the sandbox ("" for the sandbox itself), changed for the case
        mode_t mode;
        bool othersOwn; // the folder is given to the user 65534
        const char* refusal; // %1 the sandbox; empty where the staging is installed
    };
    const Case cases[] = {
        {"a staging in a folder closed to others", "", 0700, false, ""},
        {"a folder on the way that others may write", "stage", 0777, false,
         "'%1/stage', on the way to the staging, may be written by others than the installer"},
        // Where the walk up first meets a folder others may write depends on the machine's temporary folder.
        {"no folder on the way closed to others", "", 0755, false, " is closed to others: "},
        {"a folder on the way of another user's", "stage", 0755, true,
         "'%1/stage', on the way to the staging, belongs to another user than the installer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersOwn && ::geteuid() != 0) {
            std::printf("[  SKIPPED ] %s: only root may give a folder to another user\n", c.name);
            continue;
        }
        UninstallSandbox sandbox;
        MakeStaging(sandbox, "this install");
        ASSERT_EQ(RunCommand(RecordCommand(sandbox)).exitCode, 0);
        const QByteArray folder = QFile::encodeName(sandbox.Path(QLatin1String(c.folder)));
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
        if (c.othersOwn) {
            ASSERT_EQ(::chown(folder.constData(), 65534, static_cast<gid_t>(-1)), 0);
        }

        const FinishedProcess placed = RunCommand(PlaceCommand(sandbox));

        ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
        ASSERT_EQ(::chown(folder.constData(), ::geteuid(), static_cast<gid_t>(-1)), 0);
        QString refusal = QString::fromLatin1(c.refusal);
        if (refusal.contains("%1"))
            refusal = refusal.arg(sandbox.Path(""));
        EXPECT_EQ(placed.exitCode, refusal.isEmpty() ? 0 : 1) << placed.output.toStdString();
        EXPECT_TRUE(placed.output.simplified().contains(refusal)) << placed.output.toStdString();
        EXPECT_EQ(sandbox.Exists("prefix/lib"), refusal.isEmpty()) << placed.output.toStdString();
    }
}

} // namespace

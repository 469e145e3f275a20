#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UninstallSandbox.h"
#include "uninstaller/removal/DeletionGuard.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/removal/UninstallFileOperations.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

using Outcome = DeletionGuard::Outcome;

// An installation with a program folder, command links (one the install wrote and
// recorded, one it did not record, one with an absolute target), a plug-in folder the
// install filled, and around it another program's command and links that lead
// elsewhere. Verdicts only: nothing here is deleted.
class DeletionGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel");
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/unrecorded.txt");
        sandbox.MakeLink("prefix/bin/ombrel", "../lib/Caskel/Ombrel/ombrel");
        sandbox.MakeLink("prefix/bin/unrecorded", "../lib/Caskel/Ombrel/ombrel");
        sandbox.MakeLink("prefix/bin/absolute", sandbox.Path("prefix/lib/Caskel/Ombrel/ombrel"));
        sandbox.MakeLink("prefix/bin/other-link", "../lib/OtherApp/run");
        sandbox.MakeLink("prefix/bin/climbing", "../../prefix/lib/Caskel/Ombrel/ombrel");
        sandbox.MakeFile("prefix/bin/other-tool");
        sandbox.MakeFile("prefix/lib/Editor/Plug-ins/Ombrel/Deeper/plugin.so");
        sandbox.MakeFile("prefix/lib/Editor/Plug-ins/Mixed/plugin.so");
        sandbox.MakeFile("prefix/lib/Editor/Plug-ins/Mixed/theirs.txt");
        sandbox.MakeFile("prefix/lib/Caskel/Vellum/vellum");
        sandbox.MakeFile("outside/keep.txt");
        sandbox.MakeFolder("outside/Deeper");
        sandbox.MakeLink("prefix/lib/out", sandbox.Path("outside"));
        sandbox.MakeLink("prefix/lib/in", "Caskel/Ombrel");

        record.product = "Ombrel";
        record.prefix = sandbox.Path("prefix");
        record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
        for (const char* file :
             {"prefix/lib/Caskel/Ombrel/ombrel", "prefix/bin/ombrel", "prefix/bin/absolute", "prefix/bin/other-link",
              "prefix/bin/climbing", "prefix/lib/Editor/Plug-ins/Ombrel/Deeper/plugin.so",
              "prefix/lib/Editor/Plug-ins/Mixed/plugin.so"})
            record.files.append(sandbox.Path(file));
    }

    UninstallSandbox sandbox;
    InstallationRecord record;
};

enum class Check
{
    FolderTree,
    File,
    Shortcut
};

struct Case
{
    const char* name;
    Check check;
    QString path; // relative to the sandbox, except absolute ones and the relative "lib/..."
    const char* owner;
    Outcome outcome;
};

DeletionGuard::Verdict Judge(const DeletionGuard& guard, const Case& c, const QString& path)
{
    switch (c.check) {
    case Check::FolderTree:
        return guard.CheckFolderTree(path, QString::fromLatin1(c.owner));
    case Check::File:
        return guard.CheckFile(path);
    case Check::Shortcut:
        break;
    }
    return guard.CheckShortcut(path);
}

TEST_F(DeletionGuardTest, OnlyWhatTheInstallationProvablyMadeIsAllowed)
{
    const Case cases[] = {
        {"the program folder", Check::FolderTree, "prefix/lib/Caskel/Ombrel", "Ombrel", Outcome::Allowed},
        {"an own folder not there", Check::FolderTree, "prefix/share/Brevane/Ombrel", "Ombrel", Outcome::Missing},
        {"a plug-in folder of recorded files", Check::FolderTree, "prefix/lib/Editor/Plug-ins/Ombrel", "Ombrel",
         Outcome::Allowed},
        {"a plug-in folder named after another owner", Check::FolderTree, "prefix/lib/Editor/Plug-ins/Ombrel",
         "Trundel", Outcome::Refused},
        {"a folder also holding another's file", Check::FolderTree, "prefix/lib/Editor/Plug-ins/Mixed", "Mixed",
         Outcome::Refused},
        {"a sibling product", Check::FolderTree, "prefix/lib/Caskel/Vellum", "Vellum", Outcome::Refused},
        {"the publisher's folder", Check::FolderTree, "prefix/lib/Caskel", "Caskel", Outcome::Refused},
        {"the prefix's lib", Check::FolderTree, "prefix/lib", "lib", Outcome::Refused},
        {"the prefix", Check::FolderTree, "prefix", "prefix", Outcome::Refused},
        {"/", Check::FolderTree, "/", "Ombrel", Outcome::Refused},
        {"/usr", Check::FolderTree, "/usr", "usr", Outcome::Refused},
        {"the home folder", Check::FolderTree, "home", "home", Outcome::Refused},
        {"a folder outside", Check::FolderTree, "outside", "outside", Outcome::Refused},
        {"..", Check::FolderTree, "prefix/lib/Caskel/Ombrel/../../../../outside", "outside", Outcome::Refused},
        {"relative", Check::FolderTree, "lib/Caskel/Ombrel", "Ombrel", Outcome::Refused},
        {"a link out", Check::FolderTree, "prefix/lib/out", "out", Outcome::Refused},
        {"a link to the program folder", Check::FolderTree, "prefix/lib/in", "in", Outcome::Refused},
        {"a folder through a link", Check::FolderTree, "prefix/lib/out/Deeper", "Deeper", Outcome::Refused},
        // What the system finds nothing at holds nothing of the installation's either.
        {"nothing through a link", Check::FolderTree, "prefix/lib/in/Deeper", "Deeper", Outcome::Missing},

        {"a file in the program folder", Check::File, "prefix/lib/Caskel/Ombrel/ombrel", "", Outcome::Allowed},
        {"an unrecorded file in the program folder", Check::File, "prefix/lib/Caskel/Ombrel/unrecorded.txt", "",
         Outcome::Refused},
        {"a recorded file", Check::File, "prefix/lib/Editor/Plug-ins/Mixed/plugin.so", "", Outcome::Allowed},
        {"another program's command", Check::File, "prefix/bin/other-tool", "", Outcome::Refused},
        {"another's file beside a recorded one", Check::File, "prefix/lib/Editor/Plug-ins/Mixed/theirs.txt", "",
         Outcome::Refused},
        {"a file through a link", Check::File, "prefix/lib/out/keep.txt", "", Outcome::Refused},
        {"a recorded file reached through a link", Check::File, "prefix/lib/in/ombrel", "", Outcome::Refused},
        {"a folder", Check::File, "prefix/lib/Caskel/Ombrel", "", Outcome::Refused},
        {"a file outside", Check::File, "outside/keep.txt", "", Outcome::Refused},
        {"a file not there", Check::File, "prefix/lib/Caskel/Ombrel/gone", "", Outcome::Missing},

        {"the install's link", Check::Shortcut, "prefix/bin/ombrel", "", Outcome::Allowed},
        {"the install's link with an absolute target", Check::Shortcut, "prefix/bin/absolute", "", Outcome::Allowed},
        {"an unrecorded link into the program folder", Check::Shortcut, "prefix/bin/unrecorded", "", Outcome::Refused},
        {"another program's link", Check::Shortcut, "prefix/bin/other-link", "", Outcome::Refused},
        {"a link climbing out of the prefix", Check::Shortcut, "prefix/bin/climbing", "", Outcome::Refused},
        {"another program's command", Check::Shortcut, "prefix/bin/other-tool", "", Outcome::Refused},
        {"a link not there", Check::Shortcut, "prefix/bin/gone", "", Outcome::Missing},
    };
    const DeletionGuard guard(record);
    for (const Case& c : cases) {
        const QString path = c.path.startsWith('/') || c.path.startsWith("lib/") ? c.path : sandbox.Path(c.path);
        const DeletionGuard::Verdict verdict = Judge(guard, c, path);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.name << ": " << verdict.refusal.toStdString();
        EXPECT_EQ(verdict.refusal.isEmpty(), c.outcome != Outcome::Refused) << c.name;
    }
}

// A recorded folder is walked no deeper than the installation wrote: a chain of empty
// folders below it, deeper than any recorded file, makes it no folder the installation
// made, found without opening a folder a level all the way down (the walk before held one
// open a level, and took the chain for the installation's when enough could be opened).
TEST_F(DeletionGuardTest, AChainDeeperThanAnyRecordedFileIsNotWalked)
{
    constexpr int Levels = 5000;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit raised{std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, Levels + 100)), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    int folder = ::open(QFile::encodeName(sandbox.MakeFolder("prefix/lib/Editor/Plug-ins/Ombrel/Deeper")).constData(),
                        O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int level = 0; level < Levels && folder >= 0; ++level) {
        ASSERT_EQ(::mkdirat(folder, "d", 0755), 0);
        const int below = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        ::close(folder);
        folder = below;
    }
    ASSERT_GE(folder, 0);
    ::close(folder);
    const DeletionGuard guard(record);

    const DeletionGuard::Verdict verdict =
        guard.CheckFolderTree(sandbox.Path("prefix/lib/Editor/Plug-ins/Ombrel"), "Ombrel");

    EXPECT_EQ(verdict.outcome, Outcome::Refused);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// The verdict hands over the folder that holds the entry, so the deletion removes the
// entry itself: for a link, the link.
TEST_F(DeletionGuardTest, AnEntryIsTheLinkItselfNotWhatItPointsAt)
{
    const DeletionGuard guard(record);

    const DeletionGuard::Verdict link = guard.CheckShortcut(sandbox.Path("prefix/bin/ombrel"));

    ASSERT_EQ(link.outcome, Outcome::Allowed);
    EXPECT_EQ(link.name, "ombrel");
    EXPECT_EQ(link.kind, FolderHandle::Kind::Link);
    EXPECT_EQ(link.folder.LinkTarget("ombrel"), "../lib/Caskel/Ombrel/ombrel");
}

// Without a known prefix nothing is anyone's: a record that names none, or names "/".
TEST_F(DeletionGuardTest, WithoutAPrefixEverythingIsRefused)
{
    for (const QString& prefix : {QString(), QStringLiteral("/"), QStringLiteral("relative/prefix")}) {
        record.prefix = prefix;
        const DeletionGuard guard(record);

        EXPECT_EQ(guard.CheckFolderTree(sandbox.Path("prefix/lib/Caskel/Ombrel"), "Ombrel").outcome, Outcome::Refused)
            << prefix.toStdString();
        EXPECT_EQ(guard.CheckShortcut(sandbox.Path("prefix/bin/ombrel")).outcome, Outcome::Refused);
        EXPECT_TRUE(guard.SharedDataFolder().isEmpty());
    }
}

// A file at a fixed place below the user's own folder is found there or nowhere: a path
// that climbs out with ".." is refused, whatever it would reach.
TEST_F(DeletionGuardTest, AFileBelowAFolderStaysBelowIt)
{
    sandbox.MakeFile("home/.local/share/Presets/Ombrel.preset");
    const DeletionGuard guard(record);
    UninstallReport report;
    UninstallFileOperations files(guard, report);

    for (const char* climbing : {"../../../outside/keep.txt", "Presets/../../../../outside/keep.txt"})
        files.DeleteFileBelow(sandbox.Path("home/.local/share"), climbing);
    files.DeleteFileBelow(sandbox.Path("home/.local/share"), "Presets/Ombrel.preset");

    EXPECT_TRUE(sandbox.Exists("outside/keep.txt"));
    EXPECT_FALSE(sandbox.Exists("home/.local/share/Presets/Ombrel.preset"));
    ASSERT_EQ(report.Lines().size(), 2) << report.Lines().join('\n').toStdString();
    for (const QString& line : report.Lines())
        EXPECT_TRUE(line.contains("refused to delete")) << line.toStdString();
}

// Whether a child of this process can give up root's rights for nobody's (a container may
// not map that user).
bool MayBecomeNobody()
{
    const pid_t child = ::fork();
    if (child == 0)
        std::_Exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder on the way that cannot be opened hides what it holds: that is a failure to
// report, never "nothing there".
TEST_F(DeletionGuardTest, AFolderThatCannotBeOpenedIsReportedNotPassedOver)
{
    const QString preset = sandbox.MakeFile("home/.local/share/Presets/Ombrel.preset");
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("home/.local/share/Presets")).constData(), 0), 0);
    QStringList lines;
    const auto attempt = [&] {
        const DeletionGuard guard(record);
        UninstallReport report;
        UninstallFileOperations(guard, report).DeleteFileBelow(sandbox.Path("home/.local/share"),
                                                               "Presets/Ombrel.preset");
        lines = report.Lines();
        return lines.size() == 1 && lines.first().contains("cannot be opened");
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(attempt()) << lines.join('\n').toStdString();
    } else if (!MayBecomeNobody()) {
        GTEST_SKIP() << "root here cannot take another user's rights";
    } else {
        // Root opens any folder: the attempt runs as a user who may not.
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(2);
                std::_Exit(attempt() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ::chmod(QFile::encodeName(sandbox.Path("home/.local/share/Presets")).constData(), 0700);
    EXPECT_TRUE(QFile::exists(preset));
}

} // namespace

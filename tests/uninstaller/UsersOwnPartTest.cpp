#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "RootsSession.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/root/UserPartOutput.h"

namespace {

// The uninstaller in the sandbox, with a user's part of the user's own making in place of
// its own: the user's part runs as the user who started the uninstaller, who may trace it and
// have it do whatever the user may with whatever it holds.
// Puts the user's own part in place of the installed one, told what to do and where to
// report by the file beside it.
void InstallUsersOwnPart(const UninstallSandbox& sandbox, const QString& does, const QString& report = QString())
{
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    InstallUninstallerAlone(sandbox);
    const QString usersPart = sandbox.Path("prefix/lib/Caskel/Ombrel/brevane-uninstall-user");
    ASSERT_TRUE(QFile::remove(usersPart) && QFile::copy(OMBREL_USERS_OWN_PART, usersPart));
    QFile told(usersPart + ".test");
    ASSERT_TRUE(told.open(QIODevice::WriteOnly));
    told.write((does + "\n" + report + "\n").toUtf8());
}

// The user's own part looks for what it holds of root's. Root runs the uninstaller (as from a shell of
// `sudo -i`) on a terminal only root holds, or with root's files as its standard streams,
// in a working folder below one only root may enter, with a key in its session's keyring
// and a secret among its session's variables: the user's part holds none of them, so it
// can neither type into root's terminal, nor read or write root's files, nor read root's
// key or secret. What it writes on its standard error
// reaches root's escaped, so it takes over no terminal, and bounded.
TEST(UsersOwnPart, HoldsNothingOfRootsSession)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const bool onTerminal : {true, false}) {
        SCOPED_TRACE(onTerminal ? "on root's terminal" : "with root's files as standard streams");
        UninstallSandbox sandbox;
        const QString report = sandbox.Path("users/report");
        InstallUsersOwnPart(sandbox, QStringLiteral("look around"), report);
        ASSERT_TRUE(GiveTo(sandbox.MakeFolder("users"), Nobody()));
        sandbox.MakeFile("root-only/open/root-only.txt");
        ::chmod(QFile::encodeName(sandbox.Path("root-only")).constData(), 0700);
        RootsSession session;
        session.onTerminal = onTerminal;
        session.workingFolder = QFile::encodeName(sandbox.Path("root-only/open"));
        session.input = QFile::encodeName(sandbox.MakeFile("root-only/input.txt"));
        session.log = QFile::encodeName(sandbox.Path("root-only/log.txt"));

        const int exitCode = RunInRootsSession(session, LockedAwayCommand(sandbox, {"Ombrel"}),
                                               StartedBy(Nobody(), {{"ROOTS_SECRET", "s3cr3t"}}))
                                 .exitCode;

        EXPECT_EQ(exitCode, 255) << BytesOf(sandbox.Path("root-only/log.txt")).left(4000).toStdString();
        ASSERT_TRUE(QFile::exists(report)) << BytesOf(sandbox.Path("root-only/log.txt")).left(4000).toStdString();
        EXPECT_EQ(BytesOf(report).toStdString(), "");
        if (!onTerminal) {
            const QByteArray log = BytesOf(sandbox.Path("root-only/log.txt"));
            EXPECT_FALSE(log.contains('\x1b'));
            EXPECT_TRUE(log.contains("\\x1b]0;root@host\\x07\\x1b]52;c;cm0gLXJmIH4K\\x07\\x1b[2J\\r\n"));
            EXPECT_LE(log.size(), UserPartOutput::MostBytes + 64 * 1024);
            EXPECT_TRUE(log.contains("brevane-uninstall: the part that asks wrote more than 1 MiB; the rest is left "
                                     "out.\n"));
        }
    }
}

// Once the talk is over, because the user's part broke it (with a frame larger than any
// answer, an empty one, or half a frame whose rest never comes) or closed its end of it, the root part does
// not wait for it for ever: it stops it, says so, naming a broken frame as what it is, and
// ends. Nobody answered the question, so nothing was removed.
TEST(UsersOwnPart, KeepsRootWaitingNoLongerThanTheTalk)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* does;
        const char* why;
    };
    const Case cases[] = {
        {"break the talk", "broke the talk: it sent a frame of 2147483647 bytes, larger than any answer it was asked for"},
        {"send half a frame", "broke the talk: it sent half a frame and not the rest within 10 s"},
        {"send an empty frame", "broke the talk: it sent an empty frame"},
        {"leave the talk", "did not end once the talk was over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.does);
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox, QString::fromLatin1(c.does));
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));

        EXPECT_EQ(run.exitCode, 255) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(
            QStringLiteral("brevane-uninstall: stopped the part that asks and shows the messages: it %1. Nothing was "
                           "removed.")
                .arg(QLatin1String(c.why))))
            << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// The user's part writes its output without end and answers nothing: once root has written
// the bound of it, it reads no more, stops the part and says so at once, rather than reading
// and dropping it for as long as the question may wait. Nothing was removed.
TEST(UsersOwnPart, ThatFloodsItsOutputIsStopped)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    InstallUsersOwnPart(sandbox, QStringLiteral("flood"));
    const QStringList before = sandbox.Snapshot();

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()), {}, 60000);

    EXPECT_EQ(run.exitCode, 255) << run.output.right(2000).toStdString();
    EXPECT_TRUE(run.output.contains("brevane-uninstall: the part that asks wrote more than 1 MiB; the rest is left out.\n"
                                    "brevane-uninstall: stopped the part that asks and shows the messages: it wrote "
                                    "more than 1 MiB on its standard output and error. Nothing was removed.\n"))
        << run.output.right(2000).toStdString();
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// How the user's part ended is said as it was. Killed once it answered Yes, or ended of itself,
// while a process of its user's that holds its channel answers the rest, it is named as ended
// before the talk was over (by the signal, or with its status; or stopped for flooding its
// output), and the run does not end as a complete one, nor does root close it as one, whatever that process then writes on its
// output. Ending with the status the starter ends with when it cannot become the user, the status is said to be the part's own, not explained as the
// starter's.
TEST(UsersOwnPart, HowItEndedIsSaidAsItWas)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* does;
        int exitCode;
        const char* said;
        const char* notSaid; // none when null
    };
    const Case cases[] = {
        {"answer and be killed", 4,
         "brevane-uninstall: the part that asks and shows the messages ended (signal 9 (Killed)) before the talk was "
         "over, and another process of its user's answered for it.",
         nullptr},
        // Its child floods the output once the part is dead and not yet reaped: root stopped
        // nothing, and the signal is named all the same.
        {"answer, be killed and flood", 4,
         "brevane-uninstall: the part that asks and shows the messages ended (signal 9 (Killed)) before the talk was "
         "over, and another process of its user's answered for it.",
         "brevane-uninstall: stopped the part"},
        // Flooding its output once it answered, it is stopped for that, and a process of its
        // user's that holds its channel answers the rest: the run is no complete one either.
        {"answer, flood and leave a child", 4,
         "brevane-uninstall: stopped the part that asks and shows the messages: it wrote more than 1 MiB on its "
         "standard output and error.\nbrevane-uninstall: the part that asks and shows the messages had ended before "
         "the talk was over, and another process of its user's answered for it.",
         nullptr},
        {"answer and go", 4,
         "brevane-uninstall: the part that asks and shows the messages ended (status 0, its own) before the talk was "
         "over, and another process of its user's answered for it.",
         nullptr},
        {"end with 126", 255,
         "brevane-uninstall: the part that asks and shows the messages ended before it was done (status 126, its "
         "own). Nothing was removed.",
         "cannot become the user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.does);
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox, QString::fromLatin1(c.does));

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));

        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.said))) << run.output.toStdString();
        // Root's closing line is said of no run that does not end as a complete one.
        EXPECT_FALSE(run.output.split('\n').contains("brevane-uninstall: Uninstall Complete")) << run.output.toStdString();
        if (c.notSaid) {
            EXPECT_FALSE(run.output.contains(QLatin1String(c.notSaid))) << run.output.toStdString();
        }
    }
}

// What the user's part shows and reports is the user's to make up: it may show "Uninstall
// Complete" for whatever message it is given, or say so and end as a part without a display
// does. Root's own verdict still reaches root's standard error and its exit status: a record
// that someone other than root could have written is refused, with the reason and status 5,
// whatever the user's part made of the message, and nothing is removed.
TEST(UsersOwnPart, CannotHideRootsRefusal)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const char* does : {"claim success", "claim success and go"}) {
        SCOPED_TRACE(does);
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox, QString::fromLatin1(does));
        const QString records = sandbox.Path("prefix/etc/xdg/Caskel");
        // Its group holds others than root: the group nogroup.
        ASSERT_EQ(::chown(QFile::encodeName(records).constData(), 0, Nobody().group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0775), 0);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));

        EXPECT_EQ(run.exitCode, 5) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("brevane-uninstall: The installation record of Ombrel cannot be "
                                                       "believed: %1 may be written by others than its owner: the "
                                                       "group ")
                                            .arg(records)))
            << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// A user's part that reports two hundred deletions of its own making pushes none of root's
// out of root's list of what it deleted outside the program folder: the uninstaller's link,
// which root removes last, is named there, and root's own closing line follows.
TEST(UsersOwnPart, CannotPushRootsDeletionsOutOfSight)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    InstallUsersOwnPart(sandbox, QStringLiteral("claim success"));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall"));
    // Root closes with its own words, apart from the part's claim.
    EXPECT_TRUE(run.output.split('\n').contains("brevane-uninstall: Uninstall Complete")) << run.output.toStdString();
    const QString removed = run.output.section("Deleted outside the program folder:\n", 1);
    EXPECT_TRUE(removed.startsWith(QStringLiteral("  %1\n").arg(sandbox.Path("prefix/bin/brevane-uninstall"))))
        << run.output.toStdString();
}

// The user's part answers the question, does its work, and ends once the talk is over, but a
// process of the user's has seized it with ptrace and never reaps it, so nobody else can: the
// root part, done, does not wait for it beyond a few seconds. It says it left it, and ends
// with the status of a failed step.
TEST(UsersOwnPart, HeldByItsUserKeepsRootNoLongerThanAFewSeconds)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    InstallUsersOwnPart(sandbox, QStringLiteral("be held once done"));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()), {}, 60000);

    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("brevane-uninstall: the part that asks and shows the messages could not be "
                                    "reaped"))
        << run.output.toStdString();
    EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall")) << run.output.toStdString();
}

// The user's part reports failures and deletions whose lines, escaped, make the final
// message larger than the channel holds, and then never reads again: root, which has done the
// uninstall, does not wait to hand it that message beyond a few seconds. Its own lists are on
// its standard error first; it stops the part, says so, and ends with the status of a failed
// step.
TEST(UsersOwnPart, ThatStopsListeningKeepsRootNoLongerThanAFewSeconds)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    InstallUsersOwnPart(sandbox, QStringLiteral("stop listening"));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()), {}, 60000);

    EXPECT_EQ(run.exitCode, 4) << run.output.right(2000).toStdString();
    EXPECT_TRUE(run.output.contains("brevane-uninstall: stopped the part that asks and shows the messages: it did not "
                                    "answer in time.\n"))
        << run.output.right(2000).toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Deleted outside the program folder:\n  %1\n")
                                        .arg(sandbox.Path("prefix/bin/brevane-uninstall"))))
        << run.output.right(2000).toStdString();
    EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall"));
}

// The program folder is given to a user (wrongly), who puts there, in the place of the user's
// part, a link to a program in a folder only root may enter, or a program of the folder's
// owner's own for another user (4242) who runs the uninstaller through sudo. Neither is
// started, as root or as anyone: the user's part is a program of root's reached through
// folders nobody else may change, whoever it becomes. Root says why it cannot start it, and
// nothing is removed.
TEST(UsersOwnPart, IsNoProgramAnotherUserCouldHaveSwapped)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* name;
        bool linkToRootsProgram;
        Account startedBy;
    };
    const Case cases[] = {
        {"a link to a program in a folder only root may enter", true, Nobody()},
        {"a program of the folder's owner's, for another user", false, Account{4242, 4242}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox, QStringLiteral("claim success"));
        const QString programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
        const QString usersPart = programFolder + "/brevane-uninstall-user";
        if (c.linkToRootsProgram) {
            sandbox.MakeFolder("root-only");
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("root-only")).constData(), 0700), 0);
            for (const char* suffix : {"", ".test"})
                ASSERT_TRUE(QFile::rename(usersPart + suffix, sandbox.Path("root-only/program") + suffix));
            sandbox.MakeLink("prefix/lib/Caskel/Ombrel/brevane-uninstall-user", sandbox.Path("root-only/program"));
        }
        ASSERT_TRUE(GiveTo(programFolder, Nobody()) && GiveTo(usersPart, Nobody()));
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(c.startedBy));

        EXPECT_EQ(run.exitCode, 255) << run.output.toStdString();
        EXPECT_EQ(run.output.toStdString(),
                  QStringLiteral("brevane-uninstall: cannot start %1: the folder '%2' on the way to it belongs to the "
                                 "user %3. Nothing was removed.\n")
                      .arg(usersPart, programFolder)
                      .arg(Nobody().user)
                      .toStdString());
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// The user's part speaks as root would: it reports a failure of root's own step and the
// deletion of a system file, and writes root's closing words and a list of root's on its
// standard error; or it writes them and ends with 255 instead of answering, as a part without
// a display does. Every line of its is marked as the user's part's, and what it reported comes
// after root's own lists; root's own line that the part ended before it was done is there,
// whatever its status.
TEST(UsersOwnPart, CannotSpeakForRoot)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* does;
        bool ended;
    };
    for (const Case& c : {Case{"forge", false}, Case{"forge and go", true}}) {
        SCOPED_TRACE(c.does);
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox, QString::fromLatin1(c.does));

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));

        EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
        const QStringList lines = run.output.split('\n');
        const int rootsDeletions = lines.indexOf("Deleted outside the program folder:");
        EXPECT_GE(rootsDeletions, 0) << run.output.toStdString();
        EXPECT_EQ(lines.value(rootsDeletions + 1), "  " + sandbox.Path("prefix/bin/brevane-uninstall"))
            << run.output.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (!line.contains("forged") && !line.contains("/etc/shadow"))
                continue;
            EXPECT_TRUE(line.startsWith("user's part: ") || line.startsWith("  user's part: ")) << line.toStdString();
            // What it reported comes in root's final lists, after root's own; what it wrote
            // comes as it wrote it.
            if (line.startsWith("  ")) {
                EXPECT_GT(i, rootsDeletions) << run.output.toStdString();
            }
        }
        EXPECT_EQ(run.output.contains("brevane-uninstall: the part that asks and shows the messages ended before it "
                                      "was done"),
                  c.ended)
            << run.output.toStdString();
    }
}

// The runtime folder root makes in /tmp for a user's part that stays root goes however root
// ends: ended by a signal while it waits for the answer, it removes the folder first; and a
// folder it cannot remove whole is named before the run ends, and the run is no complete one,
// so root's closing line never comes before it, nor at all.
TEST(UsersOwnPart, RootsRuntimeFolderGoesHoweverRootEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only a user's part that stays root gets a runtime folder of root's";
    // Every signal whose default ends a process, the uncommon ones too: a stack fault and the
    // real-time signals, which any script of root's may send with kill.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
        SCOPED_TRACE(signal);
        UninstallSandbox sandbox;
        const QString report = sandbox.Path("runtime-folder");
        InstallUsersOwnPart(sandbox, QStringLiteral("note the runtime folder and wait"), report);
        QProcess root;
        root.setProcessEnvironment(UnattendedEnvironment());
        root.setProcessChannelMode(QProcess::MergedChannels);
        root.start(sandbox.Path("prefix/bin/brevane-uninstall"), {"Ombrel"});
        ASSERT_TRUE(root.waitForStarted());
        // The part notes its folder while root waits for its answer.
        while (BytesOf(report).isEmpty() && root.state() == QProcess::Running)
            root.waitForReadyRead(10);
        const QString folder = QString::fromUtf8(BytesOf(report));
        ASSERT_TRUE(folder.startsWith("/tmp/brevane-uninstall-runtime-")) << root.readAll().toStdString();
        ASSERT_TRUE(QFileInfo::exists(folder));

        ASSERT_EQ(::kill(static_cast<pid_t>(root.processId()), signal), 0);
        ASSERT_TRUE(root.waitForFinished(LongestRun));

        EXPECT_EQ(root.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(QFileInfo::exists(folder)) << root.readAll().toStdString();
    }
    UninstallSandbox sandbox;
    const QString report = sandbox.Path("runtime-folder");
    InstallUsersOwnPart(sandbox, QStringLiteral("stick the runtime folder"), report);

    const FinishedProcess run = RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment());

    const QString folder = QString::fromUtf8(BytesOf(report));
    const int open = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool stuck = open >= 0 && SetStuck(open, false);
    if (open >= 0)
        ::close(open);
    if (stuck)
        QDir(folder).removeRecursively();
    if (!stuck)
        GTEST_SKIP() << "the file system keeps no files that nobody may remove";
    EXPECT_EQ(run.exitCode, 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("brevane-uninstall: its runtime folder %1 could not be removed whole")
                                        .arg(folder)))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("brevane-uninstall: Uninstall Complete")) << run.output.toStdString();
}

// A file system mounted on the program folder while the steps run (here while the user's part
// is at its work, after the program folder's step) hides the uninstaller itself: before it
// removes itself it looks again, names the mount, and keeps its link and its programs to be run
// again once the file system is unmounted; the run does not end as a complete one.
TEST(UsersOwnPart, AMountMadeWhileItRunsKeepsTheUninstaller)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root may mount a file system while the uninstaller runs";
    const QString unshare = QStandardPaths::findExecutable("unshare");
    const QString nsenter = QStandardPaths::findExecutable("nsenter");
    if (unshare.isEmpty() || nsenter.isEmpty())
        GTEST_SKIP() << "needs unshare and nsenter to mount in a namespace of the run's own";
    UninstallSandbox sandbox;
    const QString report = sandbox.Path("held");
    InstallUsersOwnPart(sandbox, QStringLiteral("hold the work"), report);
    ASSERT_EQ(::mkfifo(QFile::encodeName(report + ".go").constData(), 0600), 0);
    const QString programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
    QProcess root;
    root.setProcessEnvironment(UnattendedEnvironment());
    root.setProcessChannelMode(QProcess::MergedChannels);
    root.start(unshare, {"--mount", "--propagation", "private", sandbox.Path("prefix/bin/brevane-uninstall"), "Ombrel"});
    ASSERT_TRUE(root.waitForStarted());
    while (BytesOf(report).isEmpty() && root.state() == QProcess::Running)
        root.waitForReadyRead(10);
    ASSERT_FALSE(BytesOf(report).isEmpty()) << root.readAll().toStdString();
    QProcess mount;
    mount.start(nsenter, {"--target", QString::number(root.processId()), "--mount", "mount", "-t", "tmpfs", "-o",
                          "mode=0755", "tmpfs", programFolder});
    const bool mounted = mount.waitForFinished(LongestRun) && mount.exitCode() == 0;
    QFile go(report + ".go");
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.write("y");
    go.close();
    ASSERT_TRUE(root.waitForFinished(LongestRun));
    const std::string output = root.readAll().toStdString();
    if (!mounted)
        GTEST_SKIP() << "no file system could be mounted in the run's namespace: " << mount.readAllStandardError().toStdString();

    EXPECT_EQ(root.exitCode(), 4) << output;
    EXPECT_NE(output.find(QStringLiteral("left '%1': another file system is mounted there").arg(programFolder).toStdString()),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Uninstall Complete"), std::string::npos) << output;
    EXPECT_TRUE(QFileInfo(sandbox.Path("prefix/bin/brevane-uninstall")).isSymLink()) << output;
    for (const char* program : {"brevane-uninstall", "brevane-uninstall-user"})
        EXPECT_TRUE(QFileInfo::exists(programFolder + "/" + program)) << program << "\n" << output;
}

} // namespace

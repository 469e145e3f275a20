#include <QDeadlineTimer>
#include <QFile>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/keyctl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/UserPartOutput.h"

namespace {

// Longer than any run takes.
constexpr int LongestRun = 120000;

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What root's session holds for a run: its keys, its working folder and its standard
// streams, either a terminal only root holds (which is then the run's controlling
// terminal too) or root's own files.
struct RootsSession
{
    bool onTerminal = false;
    std::string workingFolder;
    std::string input;
    std::string log;
};

// The child that becomes root's session and runs the command in it; it allocates nothing.
[[noreturn]] void RunInSession(const RootsSession& session, const char* terminal, char** command, char** environment)
{
    ::setsid();
    const long keyring = ::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, "ombrel-test");
    const char key[] = "root's key";
    if (keyring < 0
        || ::syscall(SYS_add_key, "user", "ombrel-test-roots-key", key, sizeof key - 1, KEY_SPEC_SESSION_KEYRING) < 0
        || ::chdir(session.workingFolder.c_str()) != 0)
        ::_exit(120);
    int in = -1;
    int out = -1;
    if (session.onTerminal) {
        // A session leader's first terminal becomes its controlling one.
        in = out = ::open(terminal, O_RDWR);
    } else {
        in = ::open(session.input.c_str(), O_RDONLY);
        out = ::open(session.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
        ::_exit(121);
    ::execve(command[0], command, environment);
    ::_exit(122);
}

// Runs the command in root's session and answers how it ended (-2: not in time); what
// it writes on a terminal is read meanwhile, so it never waits on a full one.
int RunInRootsSession(const RootsSession& session, const QStringList& command, const QProcessEnvironment& environment)
{
    std::vector<std::string> arguments;
    for (const QString& argument : command)
        arguments.push_back(QFile::encodeName(argument).toStdString());
    std::vector<std::string> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit().toStdString());
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> variablePointers = Pointers(variables);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return -3;
    const std::string terminal = ::ptsname(master);
    // Held open all along, so the terminal never hangs up while the run may still write on it.
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (held < 0)
        return -3;

    const pid_t child = ::fork();
    if (child == 0)
        RunInSession(session, terminal.c_str(), argumentPointers.data(), variablePointers.data());
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    int status = 0;
    const QDeadlineTimer deadline(LongestRun);
    pollfd events[2] = {{ended, POLLIN, 0}, {master, POLLIN, 0}};
    while (ended >= 0 && !deadline.hasExpired() && events[0].revents == 0) {
        if (::poll(events, 2, static_cast<int>(deadline.remainingTime())) <= 0)
            continue;
        char text[4096];
        while ((events[1].revents & POLLIN) != 0 && ::read(master, text, sizeof text) > 0) {
        }
    }
    if (::waitpid(child, &status, WNOHANG) != child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        status = -1;
    }
    ::close(ended);
    ::close(held);
    ::close(master);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// The uninstaller in the sandbox, with a user's part of the user's own making in place of
// its own: the user's part runs as the user who started the uninstaller, who may trace it and
// have it do whatever the user may with whatever it holds.
void InstallUsersOwnPart(const UninstallSandbox& sandbox)
{
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    InstallUninstallerAlone(sandbox);
    const QString usersPart = sandbox.Path("prefix/lib/Caskel/Ombrel/brevane-uninstall-user");
    ASSERT_TRUE(QFile::remove(usersPart) && QFile::copy(OMBREL_USERS_OWN_PART, usersPart));
}

// The user's own part looks for what it holds of root's. Root runs the uninstaller (as from a shell of
// `sudo -i`) on a terminal only root holds, or with root's files as its standard streams,
// in a working folder below one only root may enter, with a key in its session's keyring:
// the user's part holds none of them, so it can neither type into root's terminal, nor
// read or write root's files, nor read root's key. What it writes on its standard error
// reaches root's escaped, so it takes over no terminal, and bounded.
TEST(UsersOwnPart, HoldsNothingOfRootsSession)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const bool onTerminal : {true, false}) {
        SCOPED_TRACE(onTerminal ? "on root's terminal" : "with root's files as standard streams");
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox);
        ASSERT_TRUE(GiveTo(sandbox.MakeFolder("users"), Nobody()));
        sandbox.MakeFile("root-only/open/root-only.txt");
        ::chmod(QFile::encodeName(sandbox.Path("root-only")).constData(), 0700);
        RootsSession session;
        session.onTerminal = onTerminal;
        session.workingFolder = QFile::encodeName(sandbox.Path("root-only/open")).toStdString();
        session.input = QFile::encodeName(sandbox.MakeFile("root-only/input.txt")).toStdString();
        session.log = QFile::encodeName(sandbox.Path("root-only/log.txt")).toStdString();
        const QString report = sandbox.Path("users/report");

        const int exitCode = RunInRootsSession(session, LockedAwayCommand(sandbox, {"Ombrel"}),
                                               StartedBy(Nobody(), {{"OMBREL_TEST_USERS_PART_REPORT", report}}));

        EXPECT_EQ(exitCode, 255) << BytesOf(sandbox.Path("root-only/log.txt")).left(4000).toStdString();
        ASSERT_TRUE(QFile::exists(report)) << BytesOf(sandbox.Path("root-only/log.txt")).left(4000).toStdString();
        EXPECT_EQ(BytesOf(report).toStdString(), "");
        if (!onTerminal) {
            const QByteArray log = BytesOf(sandbox.Path("root-only/log.txt"));
            EXPECT_FALSE(log.contains('\x1b'));
            EXPECT_TRUE(log.contains("\\x1b]0;root@host\\x07\\x1b]52;c;cm0gLXJmIH4K\\x07\\x1b[2J\\r\n"));
            EXPECT_LE(log.size(), UserPartOutput::MostBytes + 64 * 1024);
        }
    }
}

// Once the talk is over, because the user's part broke it with a frame larger than any
// answer or closed its end of it, the root part does not wait for it for ever: it stops it,
// says so and ends. Nobody answered the question, so nothing was removed.
TEST(UsersOwnPart, KeepsRootWaitingNoLongerThanTheTalk)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const char* does : {"break the talk", "leave the talk"}) {
        SCOPED_TRACE(does);
        UninstallSandbox sandbox;
        InstallUsersOwnPart(sandbox);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run =
            RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody(), {{"OMBREL_TEST_USERS_PART", does}}));

        EXPECT_EQ(run.exitCode, 255) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("brevane-uninstall: stopped the part that asks and shows the messages: it "
                                        "did not end once the talk was over. Nothing was removed."))
            << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

} // namespace

#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "RootsSession.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/root/InvokingUser.h"

namespace {

using Source = InvokingUser::Source;

// The user who started the uninstaller, by what sudo and pkexec leave and the terminal's
// owner, in that order; a value that is no user id counts as none.
TEST(InvokingUser, FoundFromSudoPkexecOrTheTerminal)
{
    struct Case
    {
        const char* name;
        const char* sudoUser;
        const char* sudoGroup;
        const char* pkexecUser;
        long terminalOwner;
        Source source;
        uid_t user;
        gid_t group;
    };
    const gid_t unknownGroup = static_cast<gid_t>(-1);
    const Case cases[] = {
        {"sudo", "1000", "1001", "2000", 3000, Source::Sudo, 1000, 1001},
        {"sudo without a group", "1000", nullptr, nullptr, -1, Source::Sudo, 1000, unknownGroup},
        {"pkexec", nullptr, nullptr, "2000", 3000, Source::Pkexec, 2000, unknownGroup},
        {"the terminal", nullptr, nullptr, nullptr, 3000, Source::Terminal, 3000, unknownGroup},
        {"nobody known", nullptr, nullptr, nullptr, -1, Source::None, 0, 0},
        {"sudo's value no id", "1000x", "1", "2000", -1, Source::Pkexec, 2000, unknownGroup},
        {"a negative id", "-1", nullptr, nullptr, 3000, Source::Terminal, 3000, unknownGroup},
        {"the id of no user", "4294967295", nullptr, nullptr, -1, Source::None, 0, 0},
        {"an empty value", "", nullptr, "", -1, Source::None, 0, 0},
        {"root by sudo", "0", "0", nullptr, 3000, Source::Sudo, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        const InvokingUser found = InvokingUser::Find(c.sudoUser, c.sudoGroup, c.pkexecUser, c.terminalOwner);

        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.user, c.user);
        EXPECT_EQ(found.group, c.group);
    }
}

// Becoming the user takes the user's group and groups and leaves no way back to root.
TEST(InvokingUser, BecomingTheUserLeavesNoWayBack)
{
    if (::geteuid() != 0 || Nobody().user == 0)
        GTEST_SKIP() << "needs root and the user nobody";
    InvokingUser user = InvokingUser::Find(std::to_string(Nobody().user).c_str(), nullptr, nullptr, -1);
    user.LookUpGroups();
    ASSERT_EQ(user.group, Nobody().group);

    EXPECT_EXIT(
        {
            const bool became = user.Become();
            gid_t groups[64];
            const int count = ::getgroups(64, groups);
            const bool whole = became && ::getuid() == Nobody().user && ::getegid() == Nobody().group && count >= 1
                               && std::find(groups, groups + count, gid_t(0)) == groups + count
                               && ::setuid(0) != 0 && ::setgid(0) != 0;
            std::_Exit(whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Started by root with nobody else known (no sudo, no pkexec, no terminal), the user's part
// stays root, and standard error says so; the uninstall still runs.
TEST(InvokingUser, NobodyKnownIsSaid)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    QProcessEnvironment environment = UnattendedEnvironment();
    for (const char* name : {"SUDO_UID", "SUDO_GID", "PKEXEC_UID"})
        environment.remove(name);
    // A session of its own has no controlling terminal.
    QStringList command = LockedAwayCommand(sandbox, {"Ombrel"});
    command.insert(1, "--new-session");

    const FinishedProcess run = RunProcess(command.first(), command.mid(1), environment);

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("brevane-uninstall: no user is known to have started it")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Uninstall: Uninstall Complete")) << run.output.toStdString();
}

// Root runs the uninstaller from a shell on a terminal, with neither SUDO_UID nor PKEXEC_UID
// (a root shell from su, on the terminal the user logged in on): the user is the owner of
// the controlling terminal itself, as its device is, never of the /dev/tty node that stands
// for it. The user's part becomes that user and deletes the user's preset with the user's
// rights. On a terminal of root's own nobody else is known, and a line says so.
TEST(InvokingUser, TheUserIsTheOwnerOfTheControllingTerminal)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* name;
        Account terminalOwner;
        bool presetGoes;
        bool nobodyKnown;
        int exitCode;
    };
    const Case cases[] = {
        {"a terminal of the user's", Nobody(), true, false, 0},
        {"a terminal of root's", Account(), false, true, 4},
    };
    const QString preset = QStringLiteral("home/.local/share/Adobe/Lightroom/External Editor Presets/Ombrel.lrtemplate");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
        InstallUninstallerAlone(sandbox);
        sandbox.MakeFile(preset);
        ASSERT_EQ(RunProcess("chown", {"-R", QString::number(Nobody().user), sandbox.Path("home")},
                             QProcessEnvironment::systemEnvironment())
                      .exitCode,
                  0);
        RootsSession session;
        session.onTerminal = true;
        session.terminalOwner = c.terminalOwner;
        session.workingFolder = QFile::encodeName(sandbox.Path(""));
        QProcessEnvironment environment = UnattendedEnvironment();
        for (const char* name : {"SUDO_UID", "SUDO_GID", "PKEXEC_UID"})
            environment.remove(name);

        const SessionRun run = RunInRootsSession(session, LockedAwayCommand(sandbox, {"Ombrel"}), environment);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.terminalText.toStdString();
        EXPECT_EQ(sandbox.Exists(preset), !c.presetGoes) << run.terminalText.toStdString();
        EXPECT_EQ(run.terminalText.contains("brevane-uninstall: no user is known to have started it"), c.nobodyKnown)
            << run.terminalText.toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall")) << run.terminalText.toStdString();
    }
}

// The first terminal of a fresh instance of the terminals' file system mounted at folder,
// unlocked: its number is 0 whatever other instances hold. Answers its open side; -1 on failure.
int FirstTerminalOfANewInstance(const std::string& folder)
{
    if (::mount("devpts", folder.c_str(), "devpts", 0, "newinstance,ptmxmode=0666,mode=0620") != 0)
        return -1;
    const int master = ::open((folder + "/ptmx").c_str(), O_RDWR | O_NOCTTY);
    int unlock = 0;
    unsigned number = 1;
    if (master < 0 || ::ioctl(master, TIOCSPTLCK, &unlock) != 0 || ::ioctl(master, TIOCGPTN, &number) != 0
        || number != 0)
        return -1;
    return ::open((folder + "/0").c_str(), O_RDWR | O_NOCTTY);
}

// Runs the command as root whose controlling terminal is its own pts/0 of one instance of the
// terminals' file system, and whose standard input is pts/0 of another instance, which
// belongs to the user: the same device number, another terminal. Standard output and error go
// to the log. Answers the exit status; -1 when the run could not be set up.
int RunWithAnotherInstancesTerminal(const QStringList& command, const QProcessEnvironment& environment,
                                    const UninstallSandbox& sandbox, const QString& log)
{
    const std::string roots = QFile::encodeName(sandbox.MakeFolder("pts-roots")).toStdString();
    const std::string users = QFile::encodeName(sandbox.MakeFolder("pts-users")).toStdString();
    const QByteArray logPath = QFile::encodeName(log);
    std::vector<QByteArray> texts;
    for (const QString& part : command)
        texts.push_back(QFile::encodeName(part));
    for (const QString& variable : environment.toStringList())
        texts.push_back(variable.toLocal8Bit());
    std::vector<char*> arguments;
    std::vector<char*> variables;
    for (size_t i = 0; i < texts.size(); ++i)
        (i < static_cast<size_t>(command.size()) ? arguments : variables).push_back(texts[i].data());
    arguments.push_back(nullptr);
    variables.push_back(nullptr);
    const Account user = Nobody();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(120);
        const int rootsTerminal = FirstTerminalOfANewInstance(roots);
        const int usersTerminal = FirstTerminalOfANewInstance(users);
        const int out = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (rootsTerminal < 0 || usersTerminal < 0 || out < 0 || ::fchown(usersTerminal, user.user, user.group) != 0
            || ::setsid() < 0 || ::ioctl(rootsTerminal, TIOCSCTTY, 0) != 0 || ::dup2(usersTerminal, 0) < 0
            || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            ::_exit(121);
        // The terminals' open sides are not the run's to keep: whatever closes them, no hang-up
        // ends the run.
        ::signal(SIGHUP, SIG_IGN);
        ::execve(arguments[0], arguments.data(), variables.data());
        ::_exit(122);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    if (!WIFEXITED(status))
        return -1000 - WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Root's controlling terminal is its own pts/0; its standard input is pts/0 of another
// instance of the terminals' file system, which a user owns (a container's, or one the user
// mounted): the same device number. That terminal is not the session's, so nobody is known,
// a line says so, and the user's part does not become that user: the preset in the user's
// folders is not deleted by root.
TEST(InvokingUser, ATerminalOfTheSameNumberIsNotTheControllingOne)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    InstallUninstallerAlone(sandbox);
    const QString preset = QStringLiteral("home/.local/share/Adobe/Lightroom/External Editor Presets/Ombrel.lrtemplate");
    sandbox.MakeFile(preset);
    ASSERT_EQ(RunProcess("chown", {"-R", QString::number(Nobody().user), sandbox.Path("home")},
                         QProcessEnvironment::systemEnvironment())
                  .exitCode,
              0);
    QProcessEnvironment environment = UnattendedEnvironment();
    for (const char* name : {"SUDO_UID", "SUDO_GID", "PKEXEC_UID"})
        environment.remove(name);
    const QString log = sandbox.Path("log.txt");

    const int exitCode = RunWithAnotherInstancesTerminal(LockedAwayCommand(sandbox, {"Ombrel"}), environment, sandbox, log);

    const std::string output = BytesOf(log).toStdString();
    ASSERT_GE(exitCode, 0) << "the terminals could not be set up";
    EXPECT_NE(output.find("brevane-uninstall: no user is known to have started it"), std::string::npos) << output;
    EXPECT_TRUE(sandbox.Exists(preset)) << output;
    EXPECT_EQ(exitCode, 4) << output;
}

} // namespace

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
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

} // namespace

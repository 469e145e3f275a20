#pragma once

#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "SandboxUser.h"

class UninstallSandbox;

// What a process printed (standard output and error together) and how it ended.
struct FinishedProcess
{
    int exitCode = -2; // -2: it crashed or did not end in time
    QString output;
};

// Longer than any run takes: an install copies the whole build; an uninstall takes well
// under a second.
constexpr int LongestRun = 120000;

// Runs the program and answers how it ended; one that has not ended after longest
// milliseconds is killed.
FinishedProcess RunProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& workingFolder = QString(),
                           int longest = LongestRun);

// Installs this build into the sandbox's prefix; the prefix may be given relative to the
// sandbox (made whole: cmake --install takes no other), and destdir (relative to the sandbox) stages the install as a package build does.
FinishedProcess InstallBuild(const UninstallSandbox& sandbox, const QString& prefix = QStringLiteral("prefix"),
                             const QString& destdir = QString());

// Installs this build into the sandbox's prefix as the README does, with scripts/install.sh,
// run from a checkout of its own in the sandbox (checkout/): the script itself, with stand-ins
// for its steps that install packages and build (this build is built already), and this build
// as its build folder; destdir (relative to the sandbox) stages it.
FinishedProcess InstallBuildWithScript(const UninstallSandbox& sandbox, const QString& prefix,
                                       const QString& destdir = QString());

// Copies scripts/install.sh into the checkout folder, with the scripts and CMake files it runs to
// stage, judge, record and copy an install; false where one could not be copied.
bool CopyInstallScripts(const QString& checkout);

// The environment an install runs in: this process's, without DESTDIR, with this build's cmake
// first on the PATH.
QProcessEnvironment InstallEnvironment();

// The two ways the README installs this build into a prefix, for the tests that hold each
// install rule for both: cmake --install and scripts/install.sh. command is the way's command
// line (its checkout made, for the script), run in InstallEnvironment() from the sandbox;
// stop is how a user stops it halfway: Ctrl-C (an interrupt) or a TERM to the script alone.
struct InstallWay
{
    const char* name;
    FinishedProcess (*install)(const UninstallSandbox&, const QString& prefix);
    QStringList (*command)(const UninstallSandbox&, const QString& prefix);
    int stop;
};
extern const InstallWay InstallWays[2];

// The uninstaller alone installed into the sandbox's prefix, in a moment: its programs,
// copied from this build into the program folder, its command link, and a record that
// lists them and the given files (relative to the sandbox, with what each one is now)
// and names the given plug-in folder (relative to the sandbox; none when empty). For
// tests that install again for each of many runs.
void InstallUninstallerAlone(const UninstallSandbox& sandbox, const QStringList& files = {},
                             const QString& pluginFolder = QString());

// The sandbox's session (HOME and the XDG variables) with the given variables changed, for
// an uninstaller run without anyone to ask.
QProcessEnvironment UnattendedEnvironment(const QList<QPair<QString, QString>>& variables = {});

// The session of account, handed to root as sudo -E hands it on (SUDO_UID, SUDO_GID), with
// the given variables changed, for an uninstaller run without anyone to ask.
QProcessEnvironment StartedBy(const Account& account, const QList<QPair<QString, QString>>& variables = {});

// The installed uninstaller (prefix/bin/brevane-uninstall) with the given arguments.
FinishedProcess RunInstalledUninstaller(const UninstallSandbox& sandbox, const QStringList& arguments,
                                        const QProcessEnvironment& environment);

// The command run where the system starts no program from a file in memory
// (vm.memfd_noexec=2, which root sets for a pid namespace of the command's own), so that each
// part of an uninstaller runs from its file in the program folder. Requires root and a kernel
// that knows the setting (/proc/sys/vm/memfd_noexec); what a test needs says why not.
QStringList WithNoProgramFromMemory(const QStringList& command);
extern const char* const NoProgramFromMemoryNeeds;

// Whether uninstaller runs can be locked into a machine of their own: bubblewrap is there
// and this process may make mounts (it runs as root).
bool CanLockAway();
// Whether, besides, a user of the machine (nobody) can race them.
bool CanRaceAsAUser();

// The installed uninstaller run as root in a machine of its own: "/" read-only, a private
// /tmp, only the sandbox writable, so whatever it changes outside the sandbox fails
// instead of happening, and processes of its own, which end with it; mounts (pairs of a source and a place, both relative to the
// sandbox) bind more folders into the sandbox, as an administrator's or a user's mounts
// would; a place given as an absolute path lies outside the sandbox. Requires CanLockAway().
// The command (the program first) that RunLockedAway runs, for a test that starts it and
// stops it itself.
QStringList LockedAwayCommand(const UninstallSandbox& sandbox, const QStringList& arguments,
                              const QList<QPair<QString, QString>>& mounts = {});
FinishedProcess RunLockedAway(const UninstallSandbox& sandbox, const QStringList& arguments,
                              const QProcessEnvironment& environment,
                              const QList<QPair<QString, QString>>& mounts = {}, int longest = LongestRun);

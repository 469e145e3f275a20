#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FuseMount.h"
#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"

// Installs and uninstalls as the README has an ordinary user do them: scripts/install.sh or
// cmake --install into ~/.local, then ~/.local/bin/brevane-uninstall Ombrel, as the user.

namespace {

const QString Prefix = QStringLiteral("home/.local");

// The ways to install: the real scripts/install.sh in a checkout of its own, whose other
// scripts stand in for installing packages and building (this build is built already) and
// whose build folder is this build; or cmake --install of this build.
enum class Way
{
    Script,
    CMake
};

// A checkout in the sandbox that installs this build with the real scripts/install.sh.
QString MakeCheckout(const UninstallSandbox& sandbox)
{
    const QString checkout = sandbox.MakeFolder("checkout/scripts");
    const QString script = checkout + "/install.sh";
    EXPECT_TRUE(CopyInstallScripts(sandbox.Path("checkout")));
    for (const char* standIn : {"install-deps.sh", "build.sh"}) {
        QFile file(checkout + "/" + standIn);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\nexit 0\n") > 0);
        file.close();
        ::chmod(QFile::encodeName(file.fileName()).constData(), 0755);
    }
    ::chmod(QFile::encodeName(script).constData(), 0755);
    sandbox.MakeLink("checkout/build", QStringLiteral(OMBREL_BUILD_DIR));
    return script;
}

// The install command of a way into the prefix (as given).
QStringList InstallCommand(const UninstallSandbox& sandbox, Way way, const QString& prefix)
{
    if (way == Way::Script)
        return {MakeCheckout(sandbox), "--prefix", prefix};
    return {OMBREL_CMAKE_COMMAND, "--install", OMBREL_BUILD_DIR, "--prefix", prefix};
}

// Whether the account may pass through the folder (its search right for the account, whose
// only group is its own).
bool MayPass(const QString& folder, const Account& account)
{
    const struct stat status = StatusOf(folder);
    if (status.st_uid == account.user)
        return (status.st_mode & S_IXUSR) != 0;
    if (status.st_gid == account.group)
        return (status.st_mode & S_IXGRP) != 0;
    return (status.st_mode & S_IXOTH) != 0;
}

// The topmost folder above the path that the account may not pass; none when it may reach it.
QString ClosedFolderAbove(const QString& path, const Account& account)
{
    QString above;
    const QStringList names = path.split('/', Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < names.size(); ++i) {
        above += '/' + names[i];
        if (!MayPass(above, account))
            return above;
    }
    return QString();
}

// The bubblewrap arguments that let the account reach each path, where a folder above it is
// closed to the account (a checkout in root's own home, /root being rwx------): in the
// account's mount namespace alone, each such folder is an empty one anyone may pass, holding
// only the paths, each the real one at its own place. The folder itself is left as it is.
QStringList ReachableBy(const Account& account, const QStringList& paths)
{
    QStringList closed;
    QStringList reopened;
    for (const QString& path : paths) {
        const QString folder = ClosedFolderAbove(path, account);
        if (folder.isEmpty())
            continue;
        if (!closed.contains(folder))
            closed.append(folder);
        reopened.append(path);
    }
    QStringList arguments;
    for (const QString& folder : closed)
        arguments << "--tmpfs" << folder;
    for (const QString& path : reopened)
        arguments << "--bind" << path << path;
    return arguments;
}

// The command run as the account with the umask given, in a mount namespace of its own in
// which the account reaches the source and build folders and the sandbox, and CMake's list of
// what it installed, written into the build folder, goes to a file of the sandbox the account
// may write; the rest of the machine is as it is, but for what more bubblewrap arguments
// change. The account is in no group but its own, or in those given as well.
QStringList AsUser(const UninstallSandbox& sandbox, const Account& account, const char* umask,
                   const QStringList& command, const QStringList& more = {}, const QStringList& groups = {})
{
    const QString manifest = QStringLiteral(OMBREL_BUILD_DIR "/install_manifest.txt");
    if (!QFile::exists(manifest)) {
        QFile made(manifest);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const QString usersManifest = sandbox.MakeFile("manifest");
    EXPECT_TRUE(GiveTo(usersManifest, account));
    return QStringList{QStandardPaths::findExecutable("bwrap"), "--die-with-parent", "--dev-bind", "/", "/"}
           + ReachableBy(account, {QStringLiteral(OMBREL_SOURCE_DIR), QStringLiteral(OMBREL_BUILD_DIR), sandbox.Path("")})
           + more
           + QStringList{"--bind", usersManifest, manifest, "--", "setpriv", "--reuid", QString::number(account.user),
                         "--regid", QString::number(account.group)}
           + (groups.isEmpty() ? QStringList{"--clear-groups"} : QStringList{"--groups", groups.join(',')})
           + QStringList{"--", "sh", "-c", QStringLiteral("umask %1 && exec \"$@\"").arg(QLatin1String(umask)), "sh"}
           + command;
}

// The user's session in the sandbox, as the user's own (no sudo).
QProcessEnvironment UsersSession()
{
    QProcessEnvironment environment = UnattendedEnvironment();
    environment.remove("SUDO_UID");
    environment.remove("SUDO_GID");
    environment.remove("DESTDIR");
    return environment;
}

FinishedProcess RunAsUser(const QStringList& command, const QString& workingFolder = QString())
{
    return RunProcess(command.first(), command.mid(1), UsersSession(), workingFolder);
}

// Every place below the folder whose mode is not what an install means (folders rwxr-xr-x,
// files rw-r--r-- or rwxr-xr-x), with its mode.
QStringList OddModesBelow(const QString& folder)
{
    QStringList odd;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const struct stat status = StatusOf(path);
        const mode_t mode = status.st_mode & 07777;
        const bool meant = S_ISLNK(status.st_mode) || (S_ISDIR(status.st_mode) && mode == 0755)
                           || (S_ISREG(status.st_mode) && (mode == 0644 || mode == 0755));
        if (!meant)
            odd.append(QStringLiteral("%1 %2").arg(mode, 0, 8).arg(path));
    }
    return odd;
}

// What the install does to its places, as strace -f -y writes it down: every folder or file
// made (mkdir, open with O_CREAT), every mode given, every rename, and the umask of each
// process (each inherits its parent's when it is started).
const char* const WatchedCalls =
    "mkdir,mkdirat,open,openat,creat,chmod,fchmod,fchmodat,rename,renameat,renameat2,umask,clone,clone3,fork,vfork";

// The arguments of a call, split at the commas between them.
QStringList ArgumentsOf(const QString& text)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted && c == '\\' && i + 1 < text.size()) {
            current += c;
            current += text.at(++i);
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '{' || c == '[' || c == '<'))
            ++depth;
        else if (!quoted && (c == '}' || c == ']' || c == '>'))
            --depth;
        if (!quoted && depth == 0 && c == ',') {
            arguments.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        arguments.append(current.trimmed());
    return arguments;
}

// The place a path argument names: a quoted path, whole or relative to the folder whose
// descriptor (shown with its path, AT_FDCWD</cwd> included) comes before it; or a descriptor's
// path.
QString PlaceOf(const QStringList& arguments, int index)
{
    static const QRegularExpression descriptor(QStringLiteral("^(?:\\d+|AT_FDCWD)<(.*)>$"));
    const QString argument = arguments.value(index);
    const QRegularExpressionMatch isDescriptor = descriptor.match(argument);
    if (isDescriptor.hasMatch())
        return isDescriptor.captured(1);
    if (!argument.startsWith('"'))
        return QString();
    const QString name = argument.mid(1, argument.size() - 2);
    if (name.startsWith('/') || index == 0)
        return name;
    const QString folder = PlaceOf(arguments, index - 1);
    return folder.isEmpty() ? QString() : folder + '/' + name;
}

// Each moment at which a place below the folder that the install made (or gave a mode) could
// be written by others than the installer, whom a folder of the install's (on the way to it)
// kept out by its mode neither: a member of the installer's group could then open it for writing
// and keep writing into it after the install, or add a link to a folder which the install then
// wrote through. The strace log at path was written with -f -y of a process whose umask was
// umask.
QStringList OpenedToOthers(const QString& path, const QString& folder, mode_t umask)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"no strace log at " + path};
    static const QRegularExpression callLine(QStringLiteral("^(\\d+) +(\\w+)\\((.*)\\) += (-?\\d+)"));
    // The lines of calls that ended, a call strace split in two (another process's line came
    // between) joined again.
    struct Call
    {
        QString pid;
        QString name;
        QStringList arguments;
        qint64 result;
        QString line;
    };
    QList<Call> calls;
    QHash<QString, QString> unfinished;
    for (const QString& read : QString::fromLocal8Bit(file.readAll()).split('\n')) {
        QString line = read;
        const QString pid = line.section(' ', 0, 0);
        if (line.endsWith(QLatin1String(" <unfinished ...>"))) {
            unfinished.insert(pid, line.chopped(17));
            continue;
        }
        const int resumed = line.indexOf(QLatin1String(" resumed>"));
        if (line.contains(QLatin1String(" <... ")) && resumed >= 0)
            line = unfinished.take(pid) + line.mid(resumed + 9);
        const QRegularExpressionMatch match = callLine.match(line);
        if (match.hasMatch())
            calls.append({pid, match.captured(2), ArgumentsOf(match.captured(3)), match.captured(4).toLongLong(), line});
    }
    // Which process started which, at which call, and each one's own umask changes.
    QHash<QString, QPair<QString, int>> startedBy;
    QHash<QString, QList<QPair<int, mode_t>>> umasks;
    for (int i = 0; i < calls.size(); ++i) {
        const Call& call = calls.at(i);
        if (QStringList{"clone", "clone3", "fork", "vfork"}.contains(call.name) && call.result > 0)
            startedBy.insert(QString::number(call.result), {call.pid, i});
        if (call.name == "umask")
            umasks[call.pid].append({i, static_cast<mode_t>(call.arguments.value(0).toUInt(nullptr, 8))});
    }
    std::function<mode_t(const QString&, int)> umaskAt = [&](const QString& pid, int at) -> mode_t {
        mode_t found = umask;
        bool own = false;
        for (const auto& change : umasks.value(pid)) {
            if (change.first < at) {
                found = change.second;
                own = true;
            }
        }
        if (own || !startedBy.contains(pid))
            return found;
        return umaskAt(startedBy.value(pid).first, startedBy.value(pid).second);
    };
    // The modes of the places the install made or gave one, by path.
    QMap<QString, mode_t> modes;
    const auto hidden = [&](const QString& place) {
        for (QString above = place.section('/', 0, -2); above.size() > folder.size(); above = above.section('/', 0, -2)) {
            if (modes.contains(above) && (modes.value(above) & 0011) == 0)
                return true;
        }
        return false;
    };
    QStringList opened;
    const auto judge = [&](const QString& place, const Call& call) {
        for (auto entry = modes.lowerBound(place); entry != modes.end(); ++entry) {
            if (entry.key() != place && !entry.key().startsWith(place + '/'))
                break;
            if ((entry.value() & 0022) != 0 && !hidden(entry.key()))
                opened.append(QStringLiteral("%1 was %2 after: %3").arg(entry.key()).arg(entry.value(), 0, 8).arg(call.line));
        }
    };
    for (int i = 0; i < calls.size(); ++i) {
        const Call& call = calls.at(i);
        if (call.result < 0)
            continue;
        const QString& name = call.name;
        const bool at = name.endsWith(QLatin1String("at")) || name == "renameat2";
        QString place = PlaceOf(call.arguments, at ? 1 : 0);
        const mode_t given = static_cast<mode_t>(call.arguments.value(at ? 2 : 1).toUInt(nullptr, 8)) & 07777;
        if (name == "rename" || name == "renameat" || name == "renameat2") {
            const QString to = PlaceOf(call.arguments, at ? 3 : 1);
            if (!to.startsWith(folder + '/'))
                continue;
            QMap<QString, mode_t> moved;
            for (auto entry = modes.begin(); entry != modes.end();) {
                if (entry.key() == place || entry.key().startsWith(place + '/')) {
                    moved.insert(to + entry.key().mid(place.size()), entry.value());
                    entry = modes.erase(entry);
                } else {
                    ++entry;
                }
            }
            for (auto entry = moved.begin(); entry != moved.end(); ++entry)
                modes.insert(entry.key(), entry.value());
            judge(to, call);
            continue;
        }
        if (!place.startsWith(folder + '/'))
            continue;
        if (name == "mkdir" || name == "mkdirat") {
            modes.insert(place, given & ~umaskAt(call.pid, i));
        } else if (name == "open" || name == "openat" || name == "creat") {
            const QString flags = call.arguments.value(at ? 2 : 1);
            if (name != "creat" && (!flags.contains("O_CREAT") || flags.contains("O_TMPFILE")))
                continue;
            // A file that was there keeps its mode.
            if (modes.contains(place))
                continue;
            modes.insert(place, static_cast<mode_t>(call.arguments.value(at ? 3 : 2).toUInt(nullptr, 8)) & 07777
                                    & ~umaskAt(call.pid, i));
        } else if (name == "chmod" || name == "fchmodat") {
            modes.insert(place, given);
        } else if (name == "fchmod") {
            modes.insert(place, static_cast<mode_t>(call.arguments.value(1).toUInt(nullptr, 8)) & 07777);
        } else {
            continue;
        }
        judge(place, call);
    }
    return opened;
}

bool CanInstallAsAUser()
{
    return CanRaceAsAUser() && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

// A user whose umask is 002 (user-private groups) installs into ~/.local and uninstalls as
// the README says: what the install made has the modes it means, so the user's own
// uninstaller passes every folder of it, and removes everything but the record.
TEST(InstallAsTheUser, AnInstallUnderAUmaskOf002IsRemovedByItsUser)
{
    if (!CanInstallAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap, setpriv and the user nobody";
    for (const Way way : {Way::CMake, Way::Script}) {
        SCOPED_TRACE(way == Way::Script ? "scripts/install.sh" : "cmake --install");
        UninstallSandbox sandbox;
        ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
        // The user's home as the sandbox made it (with ~/.config and ~/.local/share), the user's.
        const QString owner = QStringLiteral("%1:%2").arg(Nobody().user).arg(Nobody().group);
        ASSERT_EQ(RunProcess("chown", {"-R", owner, sandbox.Path("home")}, UsersSession()).exitCode, 0);
        ASSERT_EQ(RunProcess("chmod", {"-R", "go-w", sandbox.Path("home")}, UsersSession()).exitCode, 0);

        const FinishedProcess install =
            RunAsUser(AsUser(sandbox, Nobody(), "002", InstallCommand(sandbox, way, sandbox.Path(Prefix))), sandbox.Path(""));

        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        EXPECT_EQ(OddModesBelow(sandbox.Path(Prefix)).join('\n').toStdString(), "");
        const FinishedProcess uninstall =
            RunAsUser(AsUser(sandbox, Nobody(), "002", {sandbox.Path(Prefix + "/bin/brevane-uninstall"), "Ombrel"}));
        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        EXPECT_TRUE(uninstall.output.contains("Uninstall Complete")) << uninstall.output.toStdString();
        EXPECT_EQ(FilesBelow(sandbox.Path(Prefix)).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
    }
}

// A user whose home lies on a FUSE file system (as on a file server) installs into it either
// way and uninstalls as the user: nothing of the install stays, the folders included, where the
// file system keeps a removed program that a process still runs under a name of its own. Where
// the system starts no program from memory, so that the uninstaller's parts run from their
// files, it says what the file system kept of them and which folders stay for that, and fails.
TEST(InstallAsTheUser, AnInstallOnAFuseFileSystemIsRemovedWholeByItsUser)
{
    if (!CanInstallAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap, setpriv and the user nobody";
    for (const bool programsFromMemory : {true, false}) {
        if (!programsFromMemory && !QFile::exists("/proc/sys/vm/memfd_noexec"))
            GTEST_SKIP() << NoProgramFromMemoryNeeds;
        for (const Way way : {Way::CMake, Way::Script}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(way == Way::Script ? "scripts/install.sh" : "cmake --install",
                                  programsFromMemory ? "programs started from memory" : "no program started from memory")
                             .toStdString());
            UninstallSandbox sandbox;
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
            ASSERT_TRUE(GiveTo(sandbox.MakeFolder("server"), Nobody()));
            const FuseMount mount(sandbox, "server", "mounted");
            if (!mount.Made())
                GTEST_SKIP() << mount.Why().toStdString();
            const QString prefix = sandbox.Path("mounted/.local");
            const FinishedProcess install =
                RunAsUser(AsUser(sandbox, Nobody(), "022", InstallCommand(sandbox, way, prefix)), sandbox.Path(""));
            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
            const QStringList uninstallCommand = AsUser(sandbox, Nobody(), "022", {prefix + "/bin/brevane-uninstall", "Ombrel"});

            const FinishedProcess uninstall =
                RunAsUser(programsFromMemory ? uninstallCommand : WithNoProgramFromMemory(uninstallCommand));

            EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
            ExpectEndOfUninstallThere(uninstall, prefix, programsFromMemory);
        }
    }
}

// An install under a umask of 002, by a user (whose group others may share) and by root, either
// way: no file or folder it makes is ever writable by anyone but the installer, at any moment,
// wherever no folder of its own keeps everyone else out. Before, CMake made each folder
// rwxrwxr-x and only then rwxr-xr-x, and wrote each file rw-rw-r-- first: in between, a member of
// the installer's group could put a link into a folder the install then wrote through, or open a
// file for writing and go on writing into it once installed.
TEST(InstallAsTheUser, NothingAnInstallUnderAUmaskOf002MakesIsEverOpenToTheGroup)
{
    if (!CanInstallAsAUser() || QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "needs root, bubblewrap, setpriv, the user nobody and strace, to watch each step of the install";
    for (const bool asRoot : {false, true}) {
        for (const Way way : {Way::CMake, Way::Script}) {
            SCOPED_TRACE(QStringLiteral("%1 as %2")
                             .arg(way == Way::Script ? "scripts/install.sh" : "cmake --install", asRoot ? "root" : "a user")
                             .toStdString());
            UninstallSandbox sandbox;
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
            const QString prefix = asRoot ? sandbox.Path("prefix") : sandbox.Path(Prefix);
            const QString log = sandbox.MakeFile("trace");
            const QStringList watched = QStringList{"strace", "-f", "-y", "-qq", "--seccomp-bpf", "-e",
                                                    QStringLiteral("trace=%1").arg(WatchedCalls), "-o", log}
                                        + InstallCommand(sandbox, way, prefix);
            FinishedProcess install;
            if (asRoot) {
                install = RunAsUser(QStringList{"sh", "-c", "umask 002 && exec \"$@\"", "sh"} + watched, sandbox.Path(""));
            } else {
                const QString owner = QStringLiteral("%1:%2").arg(Nobody().user).arg(Nobody().group);
                ASSERT_EQ(RunProcess("chown", {"-R", owner, sandbox.Path("home"), log}, UsersSession()).exitCode, 0);
                ASSERT_EQ(RunProcess("chmod", {"-R", "go-w", sandbox.Path("home")}, UsersSession()).exitCode, 0);
                install = RunAsUser(AsUser(sandbox, Nobody(), "002", watched), sandbox.Path(""));
            }

            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
            EXPECT_EQ(OpenedToOthers(log, prefix, 002).join('\n').toStdString(), "");
            EXPECT_EQ(OddModesBelow(prefix).join('\n').toStdString(), "");
        }
    }
}

// Root, whose umask takes the group's or everyone's rights away (027, 077), installs into a
// prefix that is not there yet: every folder the install makes, the prefix and the folder
// above it among them, is rwxr-xr-x, so every user may start the program; and the uninstaller
// removes everything but the record.
TEST(InstallAsTheUser, AnInstallUnderAUmaskThatTakesRightsAwayLetsEveryoneIn)
{
    for (const char* umask : {"027", "077"}) {
        for (const Way way : {Way::CMake, Way::Script}) {
            SCOPED_TRACE(QStringLiteral("umask %1, %2")
                             .arg(umask, way == Way::Script ? "scripts/install.sh" : "cmake --install")
                             .toStdString());
            UninstallSandbox sandbox;
            const QString prefix = sandbox.Path("made/prefix");
            const QStringList command = InstallCommand(sandbox, way, prefix);

            const FinishedProcess install = RunAsUser(
                QStringList{"sh", "-c", QStringLiteral("umask %1 && exec \"$@\"").arg(umask), "sh"} + command,
                sandbox.Path(""));

            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
            EXPECT_EQ(OddModesBelow(sandbox.Path("made")).join('\n').toStdString(), "");
            EXPECT_EQ(StatusOf(sandbox.Path("made")).st_mode & 07777, 0755u);
            const FinishedProcess uninstall =
                RunProcess(prefix + "/bin/brevane-uninstall", {"Ombrel"}, UnattendedEnvironment());
            EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
            EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
        }
    }
}

// Root installs only where no other user can change what it writes into: in a prefix of a
// user's, or below a folder others may write (not sticky), the user could make a folder a link
// once the install has looked, and root would write through it wherever it led. Either way of
// installing refuses, as root, before it writes anything, and names the folder.
TEST(InstallAsTheUser, RootInstallsIntoNoFolderAnotherUserMayChange)
{
    if (::geteuid() != 0 || !CanInstallAsAUser())
        GTEST_SKIP() << "needs root and the user nobody";
    struct Case
    {
        const char* name;
        const char* changed; // relative to the sandbox
        bool (*change)(const QString& path);
        const char* said;
        const char* prefix; // relative to the sandbox
    };
    const Case cases[] = {
        {"a prefix of a user's", "home/.local", [](const QString& path) { return GiveTo(path, Nobody()); },
         "belongs to the user 65534", "home/.local"},
        {"a folder on the way that anyone may write", "home",
         [](const QString& path) { return ::chmod(QFile::encodeName(path).constData(), 0777) == 0; },
         "on the way to it may be written by others than its owner: everyone", "home/.local"},
        // Sticky, as /tmp: another user could make the prefix first, once the install has looked.
        {"a prefix to be made in a sticky folder anyone may write", "outside",
         [](const QString& path) { return ::chmod(QFile::encodeName(path).constData(), 01777) == 0; },
         "may be written by others than its owner: everyone (it is sticky", "outside/prefix"},
    };
    for (const Way way : {Way::CMake, Way::Script}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(way == Way::Script ? "scripts/install.sh" : "cmake --install", c.name)
                             .toStdString());
            UninstallSandbox sandbox;
            ASSERT_TRUE(c.change(sandbox.Path(c.changed)));
            const QStringList command = InstallCommand(sandbox, way, sandbox.Path(c.prefix));
            const QStringList before = sandbox.Snapshot();

            const FinishedProcess install = RunAsUser(command, sandbox.Path(""));

            EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
            const QString said = install.output.simplified();
            EXPECT_TRUE(said.contains(QStringLiteral("'%1' %2").arg(sandbox.Path(c.changed), c.said)))
                << install.output.toStdString();
            EXPECT_TRUE(said.contains("Ombrel was not installed")) << install.output.toStdString();
            EXPECT_TRUE(sandbox.Snapshot() == before) << "the install wrote into the sandbox";
        }
    }
}

// A /usr/local of 2775 root:staff whose group holds the user who installs (as Debian made it
// from 2012 to 2019, so that staff members install without sudo) may be changed by none but
// root and that user: either way, his own install goes there and his uninstaller removes it,
// as root's refusal to install there advises ("Install without sudo, as a user who may write
// there"). It was refused as well: "... may be written by others than its owner: the group
// staff, which holds newcomer". A member besides him keeps it refused.
TEST(InstallAsTheUser, AMemberOfThePrefixsGroupInstallsThereAsHimself)
{
    if (!CanInstallAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap, setpriv and the user nobody";
    const Account newcomer = Nobody();
    const QString passwd = QStringLiteral("root:x:0:0::/root:/bin/sh\nnewcomer:x:%1:%2::/nonexistent:/bin/sh\n"
                                          "piet:x:2002:2002::/nonexistent:/bin/sh\n")
                               .arg(newcomer.user)
                               .arg(newcomer.group);
    const QString groups = QStringLiteral("root:x:0:\nnewcomers:x:%1:\npiet:x:2002:\n").arg(newcomer.group);
    struct Case
    {
        const char* staff; // the members of the group staff (50)
        bool installs;
    };
    const Case cases[] = {{"newcomer", true}, {"newcomer,piet", false}};
    for (const Case& c : cases) {
        for (const Way way : {Way::Script, Way::CMake}) {
            SCOPED_TRACE(QStringLiteral("staff holding %1, %2")
                             .arg(c.staff, way == Way::Script ? "scripts/install.sh" : "cmake --install")
                             .toStdString());
            UninstallSandbox sandbox;
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
            const QString prefix = sandbox.MakeFolder("usrlocal");
            ASSERT_EQ(::chown(QFile::encodeName(prefix).constData(), 0, 50), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(prefix).constData(), 02775), 0);
            sandbox.MakeFolder("databases");
            for (const auto& file : {std::make_pair("passwd", passwd),
                                     std::make_pair("group", groups + QStringLiteral("staff:x:50:%1\n").arg(c.staff)),
                                     std::make_pair("nsswitch.conf", QStringLiteral("passwd: files\ngroup: files\n"))}) {
                QFile written(sandbox.Path("databases/") + file.first);
                ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(file.second.toUtf8()) > 0);
            }
            QStringList databases = {"--ro-bind", sandbox.Path("databases/passwd"), "/etc/passwd", "--ro-bind",
                                     sandbox.Path("databases/group"), "/etc/group", "--ro-bind",
                                     sandbox.Path("databases/nsswitch.conf"), "/etc/nsswitch.conf"};
            // A name service cache would answer from the machine's own databases.
            if (QFileInfo::exists("/run/nscd"))
                databases += {"--tmpfs", "/run/nscd"};
            const auto asNewcomer = [&](const QStringList& command) {
                return AsUser(sandbox, newcomer, "022", command, databases, {"50"});
            };
            const QStringList installCommand = asNewcomer(InstallCommand(sandbox, way, prefix));

            const FinishedProcess install = RunAsUser(installCommand, sandbox.Path(""));

            if (!c.installs) {
                EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
                EXPECT_TRUE(install.output.simplified().contains("the group staff, which holds piet"))
                    << install.output.toStdString();
                EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "") << "the refused install wrote a file";
                continue;
            }
            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
            const FinishedProcess uninstall =
                RunAsUser(asNewcomer({prefix + "/bin/brevane-uninstall", "Ombrel"}), sandbox.Path(""));
            EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
            EXPECT_TRUE(uninstall.output.contains("Uninstall Complete")) << uninstall.output.toStdString();
            EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
        }
    }
}

// The user and group databases of a machine of its own: lena (2001) and piet (2002), each
// with a group of their own unless the case changes it, looked up in these files alone.
struct Databases
{
    const char* name;
    const char* passwd;
    const char* group;
    bool passed;
};

// Writes the databases into the sandbox's folder databases/, for UninstallAsLena.
void WriteDatabases(const UninstallSandbox& sandbox, const Databases& databases)
{
    for (const auto& file : {std::make_pair("passwd", databases.passwd), std::make_pair("group", databases.group),
                             std::make_pair("nsswitch.conf", "passwd: files\ngroup: files\n")}) {
        QFile written(sandbox.Path("databases/") + file.first);
        EXPECT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate) && written.write(file.second) > 0);
    }
}

// The uninstaller run as lena on a machine whose databases are those written.
FinishedProcess UninstallAsLena(const UninstallSandbox& sandbox)
{
    const QString passwd = sandbox.Path("databases/passwd");
    const QString group = sandbox.Path("databases/group");
    const QString nsswitch = sandbox.Path("databases/nsswitch.conf");
    QStringList command = {QStandardPaths::findExecutable("bwrap"), "--die-with-parent", "--dev-bind", "/", "/",
                           "--ro-bind", passwd, "/etc/passwd", "--ro-bind", group, "/etc/group", "--ro-bind",
                           nsswitch, "/etc/nsswitch.conf"};
    // A name service cache would answer from the machine's own databases.
    if (QFileInfo::exists("/run/nscd"))
        command += {"--tmpfs", "/run/nscd"};
    command += {"--", "setpriv", "--reuid", "2001", "--regid", "2001", "--clear-groups", "--",
                sandbox.Path(Prefix + "/bin/brevane-uninstall"), "Ombrel"};
    return RunAsUser(command);
}

// An install made before its folders got the modes it means: under a umask of 002 every
// folder and file of it, and the user's home, let their group write. The group is lena's
// own, which holds nobody else (whatever its name): her uninstaller passes them as folders
// only she may write, and removes the installation. Where the group lets someone else in, it
// removes nothing and says why.
TEST(InstallAsTheUser, FoldersTheOwnersPrivateGroupMayWriteArePassed)
{
    if (!CanInstallAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap, setpriv and the user nobody";
    const char* const users = "root:x:0:0::/root:/bin/sh\nlena:x:2001:2001::/home/lena:/bin/sh\n"
                              "piet:x:2002:2002::/home/piet:/bin/sh\n";
    const char* const groups = "root:x:0:\nlena:x:2001:\npiet:x:2002:\n";
    // Each that removes the installation has it installed again for the next.
    const Databases cases[] = {
        {"her group holds another member", users, "root:x:0:\nlena:x:2001:piet\npiet:x:2002:\n", false},
        {"her group is another user's primary group",
         "root:x:0:0::/root:/bin/sh\nlena:x:2001:2001::/:/bin/sh\npiet:x:2002:2001::/:/bin/sh\n", groups, false},
        {"her group's name differs from hers, holding nobody else", users,
         "root:x:0:\nstaff:x:2001:\npiet:x:2002:\n", true},
        {"her private group", users, groups, true},
    };
    UninstallSandbox sandbox;
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
    sandbox.MakeFolder("databases");

    for (const Databases& c : cases) {
        SCOPED_TRACE(c.name);
        if (!sandbox.Exists(Prefix + "/bin/brevane-uninstall")) {
            // Root installs only into folders of its own.
            ASSERT_EQ(RunProcess("chown", {"-R", "-h", "0:0", sandbox.Path("home")}, UsersSession()).exitCode, 0);
            const FinishedProcess install = InstallBuild(sandbox, Prefix);
            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
            ASSERT_EQ(RunProcess("chown", {"-R", "-h", "2001:2001", sandbox.Path("home")}, UsersSession()).exitCode, 0);
            ASSERT_EQ(RunProcess("chmod", {"-R", "g+w", sandbox.Path("home")}, UsersSession()).exitCode, 0);
        }
        WriteDatabases(sandbox, c);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess uninstall = UninstallAsLena(sandbox);

        if (c.passed) {
            EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
            EXPECT_EQ(FilesBelow(sandbox.Path(Prefix)).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
        } else {
            EXPECT_NE(uninstall.exitCode, 0) << uninstall.output.toStdString();
            EXPECT_TRUE(uninstall.output.contains("may be written by others than its owner"))
                << uninstall.output.toStdString();
            EXPECT_TRUE(sandbox.Snapshot() == before) << "the uninstall changed the sandbox";
        }
    }
}

// A prefix whose name the record cannot hold (a ";", a "\", a "[", a blank at its end, bytes
// that are no UTF-8, which the record would spell as another folder), or one cmake --install
// takes for another folder than its files go to (a "~" at its start, which is no home folder
// to it), is refused by either way of installing before anything is written, with a line that
// names what; so is a staging folder with such a name, and a prefix given as --prefix=.
TEST(InstallAsTheUser, APrefixTheRecordCannotHoldIsRefusedBeforeAnyFile)
{
    // How a case's names are given: below the sandbox, as given (run in the sandbox, whose
    // home is the sandbox's), or below the sandbox with bytes written as printf(1) reads them.
    enum class Given
    {
        InSandbox,
        AsIs,
        Printed
    };
    struct Case
    {
        const char* name;
        const char* prefix;
        const char* destdir; // none when empty
        const char* said;
        Given given = Given::InSandbox;
        // --prefix=PREFIX rather than --prefix PREFIX; after another --prefix, which it overrides.
        bool joined = false;
        bool afterAnother = false;
    };
    const Case cases[] = {
        {"a semicolon", "pre;fix", "", "holds a ';'"},
        {"a backslash", "pre\\fix", "", "holds a '\\'"},
        {"a bracket", "pre[fix", "", "holds a '['"},
        {"a space at its end", "prefix ", "", "ends with a blank"},
        {"a tab at its end", "prefix\t", "", "ends with a blank"},
        {"a space at its end, given with =", "prefix ", "", "ends with a blank", Given::InSandbox, true},
        {"a space at its end, after another prefix", "prefix ", "", "ends with a blank", Given::InSandbox, false,
         true},
        {"a staging folder with a semicolon", "prefix", "sta;ge", "the staging folder DESTDIR"},
        {"a byte that is no UTF-8", "pre\\377fix", "", "is not UTF-8", Given::Printed},
        {"a tilde at its start", "~/prefix", "", "starts with '~'", Given::AsIs},
        {"a tilde at its start, given with =", "~/prefix", "", "starts with '~'", Given::AsIs, true},
        {"a staging folder with a tilde at its start", "/prefix", "~/stage", "starts with '~'", Given::AsIs},
    };
    for (const Way way : {Way::CMake, Way::Script}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(way == Way::Script ? "scripts/install.sh" : "cmake --install",
                                                      QLatin1String(c.name))
                             .toStdString());
            UninstallSandbox sandbox;
            const auto place = [&](const char* name) {
                return c.given == Given::AsIs ? QString::fromUtf8(name) : sandbox.Path(QString::fromUtf8(name));
            };
            // The command ends with --prefix and the prefix.
            QStringList command = InstallCommand(sandbox, way, place(c.prefix));
            if (c.joined) {
                const QString prefix = command.takeLast();
                command.last() = "--prefix=" + prefix;
            }
            if (c.afterAnother) {
                command.insert(command.size() - 2, sandbox.Path("other"));
                command.insert(command.size() - 3, "--prefix");
            }
            if (c.given == Given::Printed) {
                // No QString holds bytes that are no UTF-8: printf(1) writes them.
                const QString printed = command.takeLast();
                command = QStringList{"sh", "-c", "exec \"$@\" \"$(printf \"$0\")\"", printed} + command;
            }
            const QStringList before = sandbox.Snapshot();
            QProcessEnvironment environment = UsersSession();
            if (*c.destdir)
                environment.insert("DESTDIR", place(c.destdir));

            const FinishedProcess install = RunProcess(command.first(), command.mid(1), environment, sandbox.Path(""));

            EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
            // CMake breaks its messages into lines.
            const QString said = install.output.simplified();
            EXPECT_TRUE(said.contains(QLatin1String(c.said))) << install.output.toStdString();
            EXPECT_TRUE(said.contains("Ombrel was not installed")) << install.output.toStdString();
            EXPECT_TRUE(sandbox.Snapshot() == before) << "the install wrote into the sandbox";
        }
    }
}

// A prefix that is no whole path is refused by cmake --install before anything is written, with
// a line that says so and names the whole path meant: it installed below the folder it ran in,
// into "-x" for --prefix=-x, taken for an option elsewhere. scripts/install.sh makes such a prefix
// whole itself (install-prefix-words.sh).
TEST(InstallAsTheUser, CMakeInstallRefusesAPrefixThatIsNoWholePath)
{
    struct Case
    {
        const char* name;
        const char* argument;
        const char* meant; // below the sandbox
    };
    const Case cases[] = {
        {"a prefix that reads as an option, given with =", "--prefix=-x", "-x"},
        {"a folder below the one it runs in", "rel/prefix", "rel/prefix"},
        {"a folder named from the one it runs in", "./prefix", "prefix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        QStringList command = InstallCommand(sandbox, Way::CMake, "prefix");
        command.removeLast();
        if (QByteArray(c.argument).startsWith("--prefix="))
            command.last() = QString::fromLatin1(c.argument);
        else
            command.append(QString::fromLatin1(c.argument));
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess install =
            RunProcess(command.first(), command.mid(1), UsersSession(), sandbox.Path(""));

        EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
        const QString said = install.output.simplified();
        EXPECT_TRUE(said.contains(QStringLiteral("Ombrel was not installed: the prefix '%1' is no whole path")
                                      .arg(QString::fromLatin1(c.argument).remove("--prefix="))))
            << install.output.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("such as '%1'").arg(sandbox.Path(c.meant))))
            << install.output.toStdString();
        EXPECT_TRUE(sandbox.Snapshot() == before) << "the install wrote into the sandbox";
    }
}

// Root's cmake --install in a build another user owns (configured as the user nobody from this
// source, its built files leading to this build's) is refused before anything is written, for
// every component, and names the way that works: CMake wrote its list of installed files into
// the build as root, through the link the owner put there in place of that list, onto a file in
// a folder only root may enter or as a new one there, and ran that user's install scripts as root.
TEST(InstallAsTheUser, RootsCMakeInstallInABuildAnotherUserOwnsIsRefusedBeforeAnythingIsWritten)
{
    if (::geteuid() != 0 || !CanInstallAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap, setpriv and the user nobody, to install as root in that user's build";
    if (QStandardPaths::findExecutable("ninja").isEmpty())
        GTEST_SKIP() << "needs Ninja, to configure a build as the user nobody";
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* list; // the file CMake writes its list of installed files into, in the build
        const char* leadsTo; // in the folder of root's
    };
    const Case cases[] = {
        {"the whole install, its list leading to a file of root's", {}, "install_manifest.txt", "own"},
        {"a component of it, its list leading to no file yet", {"--component", "documentation"},
         "install_manifest_documentation.txt", "new"},
    };
    UninstallSandbox sandbox;
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
    ASSERT_TRUE(GiveTo(sandbox.MakeFolder("users"), Nobody()));
    const QString build = sandbox.Path("users/build");
    const FinishedProcess configure = RunAsUser(
        AsUser(sandbox, Nobody(), "022",
               {OMBREL_CMAKE_COMMAND, "-S", OMBREL_SOURCE_DIR, "-B", build, "-G", "Ninja", "-DOMBREL_BUILD_TESTS=OFF",
                "-DOMBREL_BUILD_BENCHMARKS=OFF"}),
        sandbox.Path(""));
    ASSERT_EQ(configure.exitCode, 0) << configure.output.toStdString();
    // The files the install copies lead to this build's, as though the user had built them.
    QFile check(build + "/OmbrelInstallCheck.cmake");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch built =
        QRegularExpression(QStringLiteral("set\\(built \"([^\"]*)\"\\)")).match(QString::fromUtf8(check.readAll()));
    ASSERT_TRUE(built.hasMatch());
    for (const QString& file : built.captured(1).split(';')) {
        ASSERT_TRUE(file.startsWith(build + "/")) << file.toStdString();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(QFile::link(QStringLiteral(OMBREL_BUILD_DIR) + file.mid(build.size()), file)) << file.toStdString();
    }
    const QString roots = sandbox.MakeFolder("roots");
    ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0700), 0);
    QFile rootsFile(roots + "/own");
    ASSERT_TRUE(rootsFile.open(QIODevice::WriteOnly) && rootsFile.write("root's own\n") > 0);
    rootsFile.close();
    for (const Case& c : cases)
        sandbox.MakeLink("users/build/" + QLatin1String(c.list), roots + "/" + QLatin1String(c.leadsTo));
    ASSERT_EQ(RunProcess("chown", {"-R", "-h", QStringLiteral("%1:%2").arg(Nobody().user).arg(Nobody().group), build},
                         UsersSession())
                  .exitCode,
              0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess install =
            RunProcess(OMBREL_CMAKE_COMMAND,
                       QStringList{"--install", build, "--prefix", sandbox.Path("prefix")} + c.arguments,
                       InstallEnvironment(), sandbox.Path(""));

        EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
        const QString said = install.output.simplified();
        EXPECT_TRUE(said.contains(QStringLiteral("Ombrel was not installed, and nothing was written: '%1' belongs to "
                                                 "the user %2, not to root")
                                      .arg(build, QString::fromLocal8Bit(::getpwuid(Nobody().user)->pw_name))))
            << install.output.toStdString();
        EXPECT_TRUE(said.contains("Install with sudo scripts/install.sh in that checkout instead"))
            << install.output.toStdString();
        EXPECT_EQ(BytesOf(roots + "/own").toStdString(), "root's own\n") << "root wrote through the user's link";
        EXPECT_TRUE(sandbox.Snapshot() == before) << "the install wrote into the sandbox";
    }
}

// A folder below the given one whose path is length bytes long (folders of 200 bytes, the
// last one making up the rest), not made.
QString FolderOfLength(const QString& below, int length)
{
    QString folder = below;
    while (length - folder.size() - 1 > 255)
        folder += '/' + QString(200, 'f');
    return folder + '/' + QString(length - folder.size() - 1, 'p');
}

// The system takes no name longer than 4095 bytes, and the install's names take up to 100 bytes
// below its prefix. A prefix that leaves them that room is installed and removed by its
// uninstaller, to the record; one that would stop the install halfway, for the names it writes
// are too long, is refused by either way of installing before anything is written.
TEST(InstallAsTheUser, APrefixTooLongForTheInstallsNamesIsRefusedBeforeAnyFile)
{
    for (const Way way : {Way::CMake, Way::Script}) {
        for (const int length : {3994, 4030}) {
            SCOPED_TRACE(QStringLiteral("%1, a prefix of %2 bytes")
                             .arg(way == Way::Script ? "scripts/install.sh" : "cmake --install")
                             .arg(length)
                             .toStdString());
            UninstallSandbox sandbox;
            const QString prefix = FolderOfLength(sandbox.Path("long"), length);
            const QStringList command = InstallCommand(sandbox, way, prefix);
            const QStringList before = sandbox.Snapshot();

            const FinishedProcess install = RunProcess(command.first(), command.mid(1), UsersSession());

            if (length == 3994) {
                ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
                const FinishedProcess uninstall =
                    RunProcess(prefix + "/bin/brevane-uninstall", {"Ombrel"}, UnattendedEnvironment());
                EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
                EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
            } else {
                EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
                EXPECT_TRUE(install.output.simplified().contains("past the 4095 bytes the system takes for a name"))
                    << install.output.toStdString();
                EXPECT_TRUE(sandbox.Snapshot() == before) << "the install wrote into the sandbox";
            }
        }
    }
}

} // namespace

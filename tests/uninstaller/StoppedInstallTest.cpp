#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/record/SettingsRegistry.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

// An install that stops halfway (Ctrl-C, a TERM to scripts/install.sh, a full disk) left what
// it had written with no record and no uninstaller, and nothing said; installed again and
// uninstalled, the folders the stopped install made stayed, unnamed, after "Uninstall Complete".

namespace {

// What the uninstall leaves of an installation: its record, the record's folders, and the
// share folder the sandbox made before the install.
const char* const RecordAlone = "etc etc/xdg etc/xdg/Caskel share";

// The installs, one after another, of a run that installs again and again: each may take as
// long as LongestRun.
constexpr int InstallsInARow = 3;

// The last lines of an install's script in a file system of its own that uninstalls and lists
// what is left (find's type and path): the uninstall ended 0, leaving the record alone.
const char* const UninstalledToTheRecord =
    "uninstall ended 0\nd etc\nd etc/xdg\nd etc/xdg/Caskel\nf etc/xdg/Caskel/Ombrel.conf\n";

// The command lines of the processes still running that name the place.
QStringList ProcessesNaming(const QString& place)
{
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/" + pid + "/cmdline");
        if (!pid.front().isDigit() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll().replace('\0', ' ');
        if (line.contains(QFile::encodeName(place)))
            found.append(QString::fromLocal8Bit(line));
    }
    return found;
}

// The strings as a program is started with them, ended by a null; the strings outlive it.
[[maybe_unused]] std::vector<char*> StartList(std::vector<QByteArray>& strings)
{
    std::vector<char*> list;
    for (QByteArray& string : strings)
        list.push_back(string.data());
    list.push_back(nullptr);
    return list;
}

// Runs the recorder with the arguments, held by this process as its tracer: once a folder named
// leaf has been made (by mkdir or mkdirat, the call returned), it gets the signal, as from a user
// at that very moment, and runs on untraced. Answers how it ended ("exit N", "killed by SIGN"),
// or why it could not be held.
QString RecorderStoppedOnceItMade(const QStringList& arguments, const QByteArray& leaf, int signal)
{
#if defined(__x86_64__)
    const QByteArray program = OMBREL_BUILD_DIR "/src/uninstaller/brevane-record-installation";
    std::vector<QByteArray> bytes = {program};
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv = StartList(bytes);
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return QStringLiteral("not started");
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    QFile memory(QStringLiteral("/proc/%1/mem").arg(child));
    const bool readable = memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    bool entering = true;
    bool making = false;
    int passed = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, passed) != 0 || ::waitpid(child, &status, 0) != child)
            return QStringLiteral("lost");
        passed = 0;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return QStringLiteral("ended untouched, never making %1").arg(QString::fromLocal8Bit(leaf));
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passed = WSTOPSIG(status);
            continue;
        }
        struct user_regs_struct registers = {};
        ::ptrace(PTRACE_GETREGS, child, nullptr, &registers);
        if (entering) {
            const bool mkdir = registers.orig_rax == SYS_mkdir;
            making = false;
            if (readable && (mkdir || registers.orig_rax == SYS_mkdirat)) {
                memory.seek(static_cast<qint64>(mkdir ? registers.rdi : registers.rsi));
                const QByteArray path = memory.read(4096);
                const QByteArray name = path.left(path.indexOf('\0'));
                making = name == leaf || name.endsWith("/" + leaf);
            }
        } else if (making && registers.rax == 0) {
            ::kill(child, signal);
            ::ptrace(PTRACE_DETACH, child, nullptr, 0);
            break;
        }
        entering = !entering;
    }
    if (::waitpid(child, &status, 0) != child)
        return QStringLiteral("lost");
    return WIFEXITED(status) ? QStringLiteral("exit %1").arg(WEXITSTATUS(status))
                             : QStringLiteral("killed by SIG%1").arg(WTERMSIG(status));
#else
    Q_UNUSED(arguments);
    Q_UNUSED(leaf);
    Q_UNUSED(signal);
    return QString();
#endif
}

// Runs the install's command line from folder, in environment and a process group of its own,
// its output written into log as a shell's "> log 2>&1" has it written, held by this
// process as the tracer of it and of every process it starts: once the recorder writing into
// recordFolder has put a file named leaf in place (its rename or link to that name returned), the
// whole group gets the signal, as from a user's Ctrl-C or kill at that very moment, or the
// command's own process alone, where leaderAlone, as from a kill of that process or a closed
// window that ran it, and every process runs on to its end. Answers what the install printed,
// or why it was not stopped there.
QString InstallStoppedOnceRecorded(const QStringList& command, const QString& folder, const QString& log,
                                   const QString& recordFolder, const QByteArray& leaf, int signal,
                                   bool leaderAlone = false,
                                   const QProcessEnvironment& environment = InstallEnvironment())
{
#if defined(__x86_64__)
    std::vector<QByteArray> bytes;
    for (const QString& argument : command)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv = StartList(bytes);
    std::vector<QByteArray> variables;
    for (const QString& name : environment.keys())
        variables.push_back((name + "=" + environment.value(name)).toLocal8Bit());
    std::vector<char*> envp = StartList(variables);
    const QByteArray place = QFile::encodeName(folder);
    const QByteArray output = QFile::encodeName(log);
    int go[2];
    if (::pipe(go) != 0)
        return QStringLiteral("not started");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(go[1]);
        ::setpgid(0, 0);
        const int out = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        char byte = 0;
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(place.constData()) != 0
            || ::read(go[0], &byte, 1) != 1)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(go[0]);
    if (child < 0)
        return QStringLiteral("not started");
    ::setpgid(child, child);
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK
                         | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC;
    const bool held = ::ptrace(PTRACE_SEIZE, child, nullptr, options) == 0;
    const bool started = ::write(go[1], "g", 1) == 1;
    ::close(go[1]);
    if (!held || !started) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return QStringLiteral("not held");
    }
    // The recorders, held at each system call, and whether each is entering one that names leaf.
    std::set<pid_t> recorders;
    std::set<pid_t> exiting;
    std::set<pid_t> placing;
    bool stopped = false;
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, __WALL);
        if (pid < 0)
            break;
        if (!WIFSTOPPED(status))
            continue;
        const int event = status >> 16;
        const int stop = WSTOPSIG(status);
        int passed = 0;
        if (event == PTRACE_EVENT_STOP && stop != SIGTRAP) {
            // Stopped as by SIGSTOP, as it would be untraced, until a SIGCONT.
            ::ptrace(PTRACE_LISTEN, pid, nullptr, 0);
            continue;
        }
        if (event == PTRACE_EVENT_EXEC) {
            recorders.erase(pid);
            QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(pid));
            const QList<QByteArray> argument =
                arguments.open(QIODevice::ReadOnly) ? arguments.readAll().split('\0') : QList<QByteArray>();
            if (!stopped && argument.size() > 1 && argument.at(0).endsWith("/brevane-record-installation")
                && argument.at(1) == QFile::encodeName(recordFolder)) {
                recorders.insert(pid);
                // Held within its execve, which returns next.
                exiting.insert(pid);
            }
        } else if (event == 0 && stop == (SIGTRAP | 0x80) && recorders.count(pid) > 0) {
            struct user_regs_struct registers = {};
            ::ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
            if (exiting.erase(pid) == 0) {
                exiting.insert(pid);
                placing.erase(pid);
                const auto call = registers.orig_rax;
                const bool named = call == SYS_rename || call == SYS_link;
                if (named || call == SYS_renameat || call == SYS_renameat2 || call == SYS_linkat) {
                    QFile memory(QStringLiteral("/proc/%1/mem").arg(pid));
                    if (memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
                        && memory.seek(static_cast<qint64>(named ? registers.rsi : registers.r10))) {
                        const QByteArray path = memory.read(4096);
                        const QByteArray name = path.left(path.indexOf('\0'));
                        if (name == leaf || name.endsWith("/" + leaf))
                            placing.insert(pid);
                    }
                }
            } else if (placing.count(pid) > 0 && registers.rax == 0) {
                ::kill(leaderAlone ? child : -child, signal);
                stopped = true;
                recorders.clear();
            }
        } else if (event == 0 && stop != (SIGTRAP | 0x80)) {
            passed = stop;
        }
        ::ptrace(recorders.count(pid) > 0 ? PTRACE_SYSCALL : PTRACE_CONT, pid, nullptr, passed);
    }
    QFile printed(log);
    const QString said = printed.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(printed.readAll()) : QString();
    return stopped ? said : QStringLiteral("never stopped once %1 was in place: %2").arg(QString::fromLocal8Bit(leaf), said);
#else
    Q_UNUSED(command);
    Q_UNUSED(folder);
    Q_UNUSED(log);
    Q_UNUSED(recordFolder);
    Q_UNUSED(leaf);
    Q_UNUSED(signal);
    Q_UNUSED(leaderAlone);
    Q_UNUSED(environment);
    return QString();
#endif
}

// Starts an install of the way into the sandbox's prefix, waits for place (relative to the
// prefix) to appear, and stops it as a user would; answers what it printed once it has ended.
QString InstallStoppedAt(const UninstallSandbox& sandbox, const InstallWay& way, const QString& place)
{
    const QStringList command = way.command(sandbox, sandbox.Path("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.setProcessEnvironment(InstallEnvironment());
    install.setWorkingDirectory(sandbox.Path(""));
    install.start(command.first(), command.mid(1));
    EXPECT_TRUE(install.waitForStarted()) << command.join(' ').toStdString();
    const QString awaited = sandbox.Path("prefix/" + place);
    while (install.state() == QProcess::Running && !QFileInfo::exists(awaited) && !QFileInfo(awaited).isSymLink())
        install.waitForFinished(1);
    if (install.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(install.processId()), way.stop);
    install.waitForFinished(LongestRun);
    return QString::fromLocal8Bit(install.readAll());
}

// A way of installing and the line it says (%1: the prefix), for a table of cases.
struct WaySaid
{
    const InstallWay& way;
    const char* said;
};

// A stand-in for the program name, first on the PATH of StandInEnvironment: the script, made
// executable; empty where it could not be made.
QString MakeStandIn(const UninstallSandbox& sandbox, const QString& name, const QString& script)
{
    const QString standIn = sandbox.MakeFile("stand-ins/" + name);
    QFile file(standIn);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toLocal8Bit()) < 0)
        return QString();
    file.close();
    return ::chmod(QFile::encodeName(standIn).constData(), 0755) == 0 ? standIn : QString();
}

// The environment an install runs in, its stand-ins first on the PATH.
QProcessEnvironment StandInEnvironment(const UninstallSandbox& sandbox)
{
    QProcessEnvironment environment = InstallEnvironment();
    environment.insert("PATH", sandbox.Path("stand-ins") + ":" + environment.value("PATH"));
    return environment;
}

// Starts an install of the way into prefix from the sandbox in environment and waits until
// ready is there (a stand-in makes it); answers whether the install still runs then.
bool StartedUntilReady(QProcess& install, const UninstallSandbox& sandbox, const InstallWay& way, const QString& prefix,
                       const QProcessEnvironment& environment, const QString& ready)
{
    const QStringList command = way.command(sandbox, prefix);
    if (command.isEmpty())
        return false;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.setProcessEnvironment(environment);
    install.setWorkingDirectory(sandbox.Path(""));
    install.start(command.first(), command.mid(1));
    if (!install.waitForStarted())
        return false;
    while (install.state() == QProcess::Running && !QFileInfo::exists(ready))
        install.waitForFinished(1);
    return install.state() == QProcess::Running;
}

// Stopped by a signal at each of its steps, either way of installing leaves a record of what it
// wrote (before it writes anything), and no process of it carries on once it has ended. Where
// the uninstaller was put in place already (the last of the files, before the links), it
// removes everything but the record;
// installed again and uninstalled, nothing stays but the record either.
TEST(StoppedInstall, AnInstallStoppedAtAnyStepLeavesNothingItsUninstallerCannotRemove)
{
    struct Step
    {
        const char* appeared; // relative to the prefix
        bool uninstallerThere;
    };
    // Either way writes every file into the program folder's private folder first, and moves
    // the folders, then the files, the uninstaller last, then the links into place.
    const Step steps[] = {
        {"etc/xdg/Caskel/Ombrel.conf", false},
        {"lib/Caskel/Ombrel/.installing", false},
        {"lib/Caskel/Ombrel/share/Caskel/Ombrel", false},
        {"lib/Caskel/Ombrel/ombrel", false},
        {"bin/brevane-uninstall", true},
    };
    for (const InstallWay& way : InstallWays) {
        for (const Step& step : steps) {
            for (const bool again : {false, true}) {
                if (!again && !step.uninstallerThere)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 stopped by signal %2 once %3 appeared, %4")
                                 .arg(QLatin1String(way.name))
                                 .arg(way.stop)
                                 .arg(QLatin1String(step.appeared),
                                      again ? "installed again and uninstalled" : "uninstalled")
                                 .toStdString());
                UninstallSandbox sandbox;

                const QString stopped = InstallStoppedAt(sandbox, way, step.appeared);

                EXPECT_EQ(ProcessesNaming(sandbox.Path("prefix")).join('\n').toStdString(), "")
                    << stopped.toStdString();
                EXPECT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf")) << stopped.toStdString();
                if (again) {
                    const FinishedProcess install = way.install(sandbox, sandbox.Path("prefix"));
                    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
                } else {
                    ASSERT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << stopped.toStdString();
                }
                const FinishedProcess uninstall = RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment());

                EXPECT_EQ(uninstall.exitCode, 0) << stopped.toStdString() << uninstall.output.toStdString();
                EXPECT_EQ(FilesBelow(sandbox.Path("prefix")).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
                EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), RecordAlone)
                    << uninstall.output.toStdString();
            }
        }
    }
}

// scripts/install.sh stopped while cmake --install runs says what that left as it is then: the
// record, where cmake --install wrote it, and nothing where it had not yet; it said "what the
// install wrote so far is recorded" either way. Where an earlier stopped install left the same
// record as this one writes first, the record stays as it was while the moves fill the program
// folder, and the line said "It wrote nothing." over them. A stand-in for cmake first on the
// PATH holds the install at that point: it writes what the case says, and waits to be stopped.
TEST(StoppedInstall, AStoppedScriptSaysWhatTheInstallLeftAsItIsThen)
{
    struct Case
    {
        const char* name;
        const char* writes; // what the stand-in does before it waits, in the shell
        bool recordedBefore; // a record stands before the install starts
        bool recorded;
        const char* said;
    };
    const Case cases[] = {
        {"stopped before the record", ":", false, false, "and no step of the install carries on: It wrote nothing."},
        {"stopped once the record is written",
         "mkdir -p \"$1/etc/xdg/Caskel\" && echo '[installation]' >\"$1/etc/xdg/Caskel/Ombrel.conf\"", false,
         true, "and no step of the install carries on: What it wrote so far is recorded, but its uninstaller is not in "
               "place yet"},
        {"stopped once the program is in place beside the record an earlier install left",
         "mkdir -p \"$1/lib/Caskel/Ombrel\" && : >\"$1/lib/Caskel/Ombrel/ombrel\"", true, true,
         "and no step of the install carries on: What it wrote so far is recorded, but its uninstaller is not in "
         "place yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        const QString ready = sandbox.Path("ready");
        if (c.recordedBefore)
            sandbox.MakeFile("prefix/etc/xdg/Caskel/Ombrel.conf");
        ASSERT_FALSE(MakeStandIn(sandbox, "cmake",
                                 QStringLiteral("#!/bin/sh\n%1 || exit\n: >'%2'\nwhile :; do sleep 1; done\n")
                                     .arg(QString::fromLatin1(c.writes).replace("$1", prefix), ready))
                         .isEmpty());
        QProcess install;
        ASSERT_TRUE(StartedUntilReady(install, sandbox, InstallWays[1], prefix, StandInEnvironment(sandbox), ready))
            << install.readAll().toStdString();

        ::kill(static_cast<pid_t>(install.processId()), SIGTERM);
        install.waitForFinished(LongestRun);

        const QString said = QString::fromLocal8Bit(install.readAll()).simplified();
        EXPECT_EQ(install.exitCode(), 128 + SIGTERM) << said.toStdString();
        EXPECT_TRUE(said.contains("install.sh: stopped by SIGTERM, " + QLatin1String(c.said))) << said.toStdString();
        EXPECT_EQ(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf"), c.recorded);
    }
}

// A prefix on a file system that another file fills but for a few MB: the install stops with
// the disk full, having recorded beforehand what it is to write. Every file is written whole
// before any is put in place: what the full disk cut short is removed, so an install
// again on the still full disk records itself and stops at the same place, and once the disk has
// room, installs whole; its uninstaller then removes everything but the record. Before, the
// uninstaller was left cut short (6.8 MB of it, not even executable) and filled the disk, and the
// install again stopped at "Cannot record the installation". Either way of installing says that
// it did not finish, what it left and what removes it.
TEST(StoppedInstall, AnInstallOntoAFullDiskLeavesNoProgramCutShortAndInstallsAgainOnceThereIsRoom)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap, for a small file system of its own";
    const qint64 megabyte = 1024 * 1024;
    const qint64 uninstallers = QFileInfo(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall").size()
                                + QFileInfo(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall-user").size();
    const qint64 program = QFileInfo(OMBREL_BUILD_DIR "/src/host/ombrel").size();
    ASSERT_LT(uninstallers + 8 * megabyte, program) << "the program is smaller than the rest";
    struct Room
    {
        const char* what;
        qint64 bytes;
        const char* leaves; // what cmake --install's line after the stop says, %1 the prefix
        const char* scriptLeaves; // the same, of the script
    };
    for (const InstallWay& way : InstallWays) {
        // What each program takes installed: the script installs them stripped, which takes that
        // room alone; cmake --install as it is built.
        const bool stripped = QLatin1String(way.name) == QLatin1String("scripts/install.sh");
        UninstallSandbox sizes;
        const auto installed = [&](const char* built) {
            if (!stripped)
                return QFileInfo(QLatin1String(built)).size();
            const QString copy = sizes.Path("stripped");
            QFile::remove(copy);
            EXPECT_EQ(RunProcess(QStandardPaths::findExecutable("strip"), {"-o", copy, QLatin1String(built)},
                                 InstallEnvironment())
                          .exitCode,
                      0);
            return QFileInfo(copy).size();
        };
        const qint64 firstUninstaller = installed(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall-user");
        const qint64 installedUninstallers =
            firstUninstaller + installed(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall");
        // The program comes after the uninstallers, before the data.
        const qint64 installedProgram = installed(OMBREL_BUILD_DIR "/src/host/ombrel");
        const char* const notInPlace =
            "What it wrote so far is recorded, but its uninstaller is not in place yet: mend what stopped it (a full "
            "disk: make room) and install again, and its uninstaller then removes all of it.";
        // Nothing is moved in place unless all is written.
        const char* const recorded = "Nothing of it was put in its place: what it wrote first into "
                                     "%1/lib/Caskel/Ombrel/.installing was removed, and what stood in %1 stands as it "
                                     "did. cmake --install: the copy into %1 failed (above), and stopped. what it "
                                     "copied so far into %1 is recorded: install again to complete it, and its "
                                     "uninstaller then removes all of it.";
        const Room rooms[] = {
            {"room for less than the uninstaller", firstUninstaller / 2, recorded, notInPlace},
            {"room for the uninstallers, not the program", installedUninstallers + installedProgram / 2, recorded,
             notInPlace},
        };
        for (const Room& room : rooms) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(way.name), QLatin1String(room.what)).toStdString());
            UninstallSandbox sandbox;
            const QString prefix = sandbox.Path("prefix");
            // Big enough for the whole install, filled by another file but for the room.
            const qint64 size = uninstallers + program + 64 * megabyte;
            QStringList install;
            for (const QString& argument : way.command(sandbox, prefix))
                install.append("'" + argument + "'");
            const QString script =
                QStringLiteral("head -c %1 /dev/zero >'%2/filler' || exit; "
                               "%3; echo \"install ended $?\"; "
                               // The script installs the programs stripped.
                               "for p in brevane-uninstall brevane-uninstall-user ombrel; do "
                               "  f='%2/lib/Caskel/Ombrel'/$p; strip -o stripped '%4'/*/$p; "
                               "  if [ -e \"$f\" ] && ! cmp -s \"$f\" '%4'/*/$p && ! cmp -s \"$f\" stripped; then "
                               "    echo \"cut short: $p\"; fi; "
                               "done; "
                               "%3; echo \"again on the full disk ended $?\"; "
                               "rm '%2/filler'; "
                               "%3 >/dev/null; echo \"with room ended $?\"; "
                               "'%2/bin/brevane-uninstall' Ombrel; echo \"uninstall ended $?\"; "
                               "cd '%2' && find . -mindepth 1 -printf '%y %P\\n' | sort")
                    .arg(size - room.bytes)
                    .arg(prefix, install.join(' '), OMBREL_BUILD_DIR "/src");
            QProcessEnvironment environment = InstallEnvironment();
            environment.insert(UnattendedEnvironment());

            const FinishedProcess run =
                RunProcess(QStandardPaths::findExecutable("bwrap"),
                           {"--die-with-parent", "--dev-bind", "/", "/", "--size", QString::number(size), "--tmpfs",
                            prefix, "--", "sh", "-c", script},
                           environment, sandbox.Path(""), InstallsInARow * LongestRun);

            const std::string said = run.output.toStdString();
            const QString firstRun = run.output.section("install ended", 0, 0).simplified();
            const QString leaves = QString::fromLatin1(stripped ? room.scriptLeaves : room.leaves).arg(prefix);
            EXPECT_TRUE(run.output.contains("\ninstall ended 1\n")) << said;
            EXPECT_TRUE(firstRun.contains(leaves)) << said;
            if (way.stop == SIGTERM) {
                EXPECT_TRUE(firstRun.contains(
                    QStringLiteral("install.sh: Ombrel's install into %1 did not finish (above). %2").arg(prefix, leaves)))
                    << said;
            }
            EXPECT_FALSE(run.output.contains("cut short")) << said;
            EXPECT_FALSE(run.output.contains("Cannot record the installation")) << said;
            EXPECT_TRUE(run.output.contains("\nagain on the full disk ended 1\n")) << said;
            EXPECT_TRUE(run.output.contains("\nwith room ended 0\n")) << said;
            EXPECT_TRUE(run.output.endsWith(UninstalledToTheRecord)) << said;
        }
    }
}

// An install over an earlier one onto a disk with room for half of the program, or for the
// uninstallers and half of it, by either way of installing: it ends 1 and leaves the earlier
// install as it was, every file, link and folder the same one, and nothing of its own beside
// them (no program cut short, no empty file where a link goes, no work folder); the uninstaller
// in place then removes everything but the record. Before, scripts/install.sh replaced the
// uninstallers one by one and stopped at the program, leaving the earlier install half
// replaced, and cmake --install, which wrote in place, still did.
TEST(StoppedInstall, AnInstallOntoAFullDiskLeavesTheEarlierInstallAsItWas)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap, for a small file system of its own";
    const qint64 megabyte = 1024 * 1024;
    const qint64 program = QFileInfo(OMBREL_BUILD_DIR "/src/host/ombrel").size();
    // The room for half the stripped program, and for the uninstallers and half the program as
    // the way installs them (the script strips them, cmake --install does not): where a way that
    // writes in place has put the uninstallers and stops at the program.
    for (const bool uninstallers : {false, true})
    for (const InstallWay& way : InstallWays) {
        SCOPED_TRACE(QStringLiteral("%1 onto a full disk, %2")
                         .arg(QLatin1String(way.name), uninstallers ? "room for the uninstallers" : "little room")
                         .toStdString());
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        const bool stripped = QLatin1String(way.name) == QLatin1String("scripts/install.sh");
        const auto installed = [&](const QString& built, bool strip) {
            if (!strip)
                return QFileInfo(built).size();
            const QString copy = sandbox.Path("stripped");
            QFile::remove(copy);
            EXPECT_EQ(RunProcess(QStandardPaths::findExecutable("strip"), {"-o", copy, built}, InstallEnvironment())
                          .exitCode,
                      0);
            return QFileInfo(copy).size();
        };
        const qint64 room =
            uninstallers ? installed(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall", stripped)
                               + installed(OMBREL_BUILD_DIR "/src/uninstaller/brevane-uninstall-user", stripped)
                               + installed(OMBREL_BUILD_DIR "/src/host/ombrel", stripped) / 2
                         : installed(OMBREL_BUILD_DIR "/src/host/ombrel", true) / 2;
        QStringList install;
        for (const QString& argument : way.command(sandbox, prefix))
            install.append("'" + argument + "'");
        // Every entry but the record, with its inode and size: the same ones, or another.
        const QString listed = QStringLiteral("(cd '%1' && find . -mindepth 1 ! -path ./etc/xdg/Caskel/Ombrel.conf "
                                              "! -name filler -printf '%y %i %s %P\\n' | sort)")
                                   .arg(prefix);
        const QString script =
            QStringLiteral("%1 >/dev/null; echo \"first ended $?\"; %2 >../before; "
                           "free=$(df -B1 --output=avail '%3' | tail -n 1); head -c $((free - %4)) /dev/zero >'%3/filler'; "
                           "%1; echo \"again ended $?\"; rm '%3/filler'; %2 >../after; "
                           "if cmp -s ../before ../after; then echo 'as it was'; else diff ../before ../after; fi; "
                           "'%3/bin/brevane-uninstall' Ombrel; echo \"uninstall ended $?\"; "
                           "cd '%3' && find . -mindepth 1 -printf '%y %P\\n' | sort")
                .arg(install.join(' '), listed, prefix)
                .arg(room);
        QProcessEnvironment environment = InstallEnvironment();
        environment.insert(UnattendedEnvironment());

        const FinishedProcess run = RunProcess(QStandardPaths::findExecutable("bwrap"),
                                               {"--die-with-parent", "--dev-bind", "/", "/", "--size",
                                                QString::number(2 * program + 64 * megabyte), "--tmpfs", prefix, "--",
                                                "sh", "-c", script},
                                               environment, sandbox.MakeFolder("work"), InstallsInARow * LongestRun);

        for (const char* line : {"first ended 0", "again ended 1", "as it was"})
            EXPECT_TRUE(run.output.contains(QStringLiteral("%1\n").arg(QLatin1String(line)))) << line << ":\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.endsWith(UninstalledToTheRecord)) << run.output.toStdString();
    }
}

// An install stopped once it had made lib/ and lib/Caskel, before its program folder: installed
// again, by either way, and uninstalled, nothing stays but the record. Before, the install again
// found both there, named neither as made (it took an earlier install's folders only where the
// program folder stood), and the uninstall said "Uninstall Complete", status 0, leaving both.
TEST(StoppedInstall, TheFoldersAnInstallStoppedBeforeItsProgramFolderMadeGoWithTheNextInstall)
{
    for (const InstallWay& way : InstallWays) {
        SCOPED_TRACE(way.name);
        UninstallSandbox sandbox;
        const QString stopped = InstallStoppedAt(sandbox, way, "etc/xdg/Caskel/Ombrel.conf");
        ASSERT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf")) << stopped.toStdString();
        // Whatever else it wrote taken away: it stopped just after it made lib/Caskel.
        for (const QString& entry : QDir(sandbox.Path("prefix")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                           | QDir::Hidden | QDir::System)) {
            if (entry != "etc" && entry != "share") {
                ASSERT_TRUE(QDir(sandbox.Path("prefix/" + entry)).removeRecursively()) << entry.toStdString();
            }
        }
        for (const QString& entry : QDir(sandbox.Path("prefix/share")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            ASSERT_TRUE(QDir(sandbox.Path("prefix/share/" + entry)).removeRecursively()) << entry.toStdString();
        }
        sandbox.MakeFolder("prefix/lib/Caskel");

        const FinishedProcess install = way.install(sandbox, sandbox.Path("prefix"));
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        const FinishedProcess uninstall = RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        EXPECT_EQ(FilesBelow(sandbox.Path("prefix")).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
        EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), RecordAlone)
            << uninstall.output.toStdString();
    }
}

// Which folders an install names as made where it finds them there already, its program folder
// not: those an earlier install of its own made before it stopped (its record, written before it
// wrote anything, lists no file in the program folder), as long as they hold nothing else. A
// folder that holds another's, or one that stands where a finished install's folder was (its
// uninstall removed that), is someone else's, and is not named.
TEST(StoppedInstall, TheRecordNamesTheFoldersAStoppedInstallMadeAndNoOneElses)
{
    struct Case
    {
        const char* name;
        bool finished; // the earlier record lists the program, in its program folder
        const char* standing; // relative to the prefix
        const char* named; // relative to the prefix
    };
    const Case cases[] = {
        {"made by an install that stopped", false, "lib/Caskel", "lib lib/Caskel"},
        {"holding another product's folder", false, "lib/Caskel/Vellum", ""},
        {"standing where a finished install's folders were", true, "lib/Caskel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        const auto record = [&](const QStringList& more) {
            return RunProcess(OMBREL_BUILD_DIR "/src/uninstaller/brevane-record-installation",
                              QStringList{sandbox.Path("etc/xdg"), "Ombrel", prefix, prefix + "/lib/Caskel/Ombrel",
                                          "--link", prefix + "/bin/ombrel=../lib/Caskel/Ombrel/ombrel"}
                                  + more,
                              InstallEnvironment());
        };
        QStringList earlier = {"--folder", prefix + "/lib", "--folder", prefix + "/lib/Caskel"};
        if (c.finished)
            earlier += {"--file", prefix + "/lib/Caskel/Ombrel/ombrel"};
        ASSERT_EQ(record(earlier).exitCode, 0);
        sandbox.MakeFolder("prefix/" + QLatin1String(c.standing));

        const FinishedProcess again = record({});

        ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
        QStringList named =
            InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("etc/xdg")), "Ombrel").folders;
        named.replaceInStrings(QRegularExpression("^" + QRegularExpression::escape(prefix + "/")), "");
        named.sort();
        EXPECT_EQ(named.join(' ').toStdString(), c.named);
    }
}

// An install takes no more room on the prefix's disk than what it installs: on a file system
// with room for that and 4 MB more, either way of installing stripped installs whole. Before,
// each program was copied whole, with its debug information (121 MB for the program), and
// stripped only there, so an install onto a disk with room for what it installs was refused:
// "ombrel could not be copied: No space left on device".
TEST(StoppedInstall, AnInstallNeedsNoMoreRoomThanWhatItInstallsTakes)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap, for small file systems of its own";
    const qint64 megabyte = 1024 * 1024;
    const qint64 program = QFileInfo(OMBREL_BUILD_DIR "/src/host/ombrel").size();
    for (const InstallWay& way : InstallWays) {
        SCOPED_TRACE(way.name);
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        QStringList install;
        for (const QString& argument : way.command(sandbox, prefix))
            install.append("'" + argument + "'");
        // The script strips always, cmake --install when told.
        if (QLatin1String(way.name) == QLatin1String("cmake --install"))
            install.append("--strip");
        // The install into the prefix on a file system of the given size; the last line says how
        // many bytes it takes there.
        const auto installOnto = [&](qint64 size) {
            const QString script =
                QStringLiteral("%1; echo \"install ended $?\"; df -B1 --output=used '%2' | tail -n 1")
                    .arg(install.join(' '), prefix);
            return RunProcess(QStandardPaths::findExecutable("bwrap"),
                              {"--die-with-parent", "--dev-bind", "/", "/", "--size", QString::number(size),
                               "--tmpfs", prefix, "--", "sh", "-c", script},
                              InstallEnvironment(), sandbox.Path(""));
        };
        const FinishedProcess roomy = installOnto(2 * program);
        ASSERT_TRUE(roomy.output.contains("\ninstall ended 0\n")) << roomy.output.toStdString();
        const qint64 taken = roomy.output.trimmed().section('\n', -1).trimmed().toLongLong();
        ASSERT_GT(taken, 0) << roomy.output.toStdString();
        const qint64 size = taken + 4 * megabyte;
        ASSERT_LT(size, program) << "the install takes as much as the program with its debug information";

        const FinishedProcess tight = installOnto(size);

        EXPECT_TRUE(tight.output.contains("\ninstall ended 0\n"))
            << "onto " << size << " bytes, for the " << taken << " it takes:\n" << tight.output.toStdString();
    }
}

// After an install stopped before its uninstaller was in place, an uninstaller started from
// elsewhere (the build's, or one copied into another prefix, which holds no record) removes
// nothing (status 3) and says what to run instead; before, it said only that Ombrel was not
// installed here.
TEST(StoppedInstall, AnUninstallerFromElsewhereSaysWhatToRunInstead)
{
    struct Elsewhere
    {
        const char* what;
        const char* program; // relative to the sandbox; the build's where empty
    };
    const Elsewhere places[] = {
        {"the build's uninstaller", ""},
        {"an uninstaller copied into another prefix", "other/lib/Caskel/Ombrel/brevane-uninstall"},
    };
    for (const Elsewhere& elsewhere : places) {
        SCOPED_TRACE(elsewhere.what);
        UninstallSandbox sandbox;
        const QString stopped = InstallStoppedAt(sandbox, InstallWays[0], "etc/xdg/Caskel/Ombrel.conf");
        QString program = QStringLiteral(OMBREL_BUILT_UNINSTALLER);
        if (*elsewhere.program) {
            program = sandbox.Path(elsewhere.program);
            sandbox.MakeFolder(QFileInfo(elsewhere.program).path());
            for (const char* part : {"brevane-uninstall", "brevane-uninstall-user"})
                ASSERT_TRUE(QFile::copy(QStringLiteral(OMBREL_BUILD_DIR "/src/uninstaller/") + part,
                                        QFileInfo(program).path() + "/" + part));
        }

        const FinishedProcess run = RunProcess(program, {"Ombrel"}, UnattendedEnvironment());

        // The build's uninstaller lies in no prefix and judges the system's own places first:
        // a caller who may not change them (anyone but root, on most systems) is refused as
        // not an administrator, with nothing removed, before anything else is said.
        if (!*elsewhere.program && !(::access("/usr/local", W_OK) == 0 && ::access("/etc/xdg", W_OK) == 0)) {
            EXPECT_EQ(run.exitCode, 220) << run.output.toStdString();
            EXPECT_TRUE(run.output.contains("Uninstall cannot proceed unless an Administrator is logged on"))
                << run.output.toStdString();
            continue;
        }
        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(
            "Run the uninstaller the install put in place instead: '<prefix>/bin/brevane-uninstall' Ombrel, <prefix> "
            "being the folder it was installed into (/usr/local unless another was given); where an install "
            "stopped before its uninstaller was in place, install again, and then run that one."))
            << stopped.toStdString() << run.output.toStdString();
    }
}

// The recorder meets a disk that fills while it writes the record: the record stays the whole
// earlier one, every file of it listed, and once there is room the new one is written whole.
// Before, the record was saved once for each of its parts, the files list last: a disk full at
// that save left a record that named the program folder and none of the files the earlier
// install wrote, and its uninstaller could not remove them.
TEST(StoppedInstall, ARecordSavedOntoAFullDiskIsTheWholeEarlierRecordOrTheWholeNewOne)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap, for a small file system of its own";
    const qint64 kilobyte = 1024;
    // Far more than the earlier record takes; far less than the new one.
    const qint64 size = 512 * kilobyte;
    const qint64 room = 96 * kilobyte;
    UninstallSandbox sandbox;
    const QString prefix = sandbox.Path("prefix");
    const QString settings = sandbox.Path("etc");
    sandbox.MakeFolder("etc");
    sandbox.MakeFolder("kept");
    // The files are named by a loop of the script: a command line naming them all is too long.
    const auto recording = [&](int files) {
        return QStringLiteral("set --; i=0; while [ $i -lt %1 ]; do "
                              "set -- \"$@\" --file \"%3/lib/Caskel/Ombrel/share/a-file-with-a-long-name-as-data-has-$i\"; "
                              "i=$((i+1)); done; "
                              "'" OMBREL_BUILD_DIR "/src/uninstaller/brevane-record-installation' '%2/xdg' Ombrel '%3' "
                              "'%3/lib/Caskel/Ombrel' --shortcut 'Uninstall=%3/bin/x' \"$@\"")
            .arg(files)
            .arg(settings, prefix);
    };
    const QString script =
        QStringLiteral("(%1) || exit; echo \"earlier recorded\"; "
                       "head -c %2 /dev/zero >'%3/filler' 2>/dev/null; "
                       "(%4); echo \"on the full disk ended $?\"; "
                       "cp -r '%3/xdg' '%5/full' || exit; "
                       "rm '%3/filler'; "
                       "(%4); echo \"with room ended $?\"; "
                       "cp -r '%3/xdg' '%5/room'; ls -A '%3/xdg/Caskel'")
            .arg(recording(100))
            .arg(size - room)
            .arg(settings, recording(2000), sandbox.Path("kept"));

    const FinishedProcess run = RunProcess(QStandardPaths::findExecutable("bwrap"),
                                           {"--die-with-parent", "--dev-bind", "/", "/", "--size",
                                            QString::number(size), "--tmpfs", settings, "--", "sh", "-c", script},
                                           InstallEnvironment(), sandbox.Path(""));

    const std::string said = run.output.toStdString();
    ASSERT_TRUE(run.output.contains("earlier recorded\n")) << said;
    EXPECT_TRUE(run.output.contains("\non the full disk ended 1\n")) << said;
    const InstallationRecord full = InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("kept/full")), "Ombrel");
    EXPECT_EQ(full.files.size(), 100) << "the earlier record lost its files list\n" << said;
    EXPECT_EQ(full.shortcuts.size(), 1) << said;
    EXPECT_EQ(full.programFolder, prefix + "/lib/Caskel/Ombrel") << said;
    EXPECT_TRUE(run.output.contains("\nwith room ended 0\n")) << said;
    const InstallationRecord withRoom =
        InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("kept/room")), "Ombrel");
    EXPECT_EQ(withRoom.files.size(), 2000) << said;
    // Nothing of the save that failed stays beside the record.
    EXPECT_TRUE(run.output.endsWith("with room ended 0\nOmbrel.conf\n")) << said;
}

// A stop (Ctrl-C, a TERM or a HUP to the install) just as the recorder has made the record's
// folder, before it wrote the record: it removes the folders it made on the way, and nothing
// that stood there before, and ends by the signal's status; nothing is recorded. Before, it
// ended there at once, and etc, etc/xdg and etc/xdg/Caskel stayed empty, with no record naming
// them, for nothing to remove.
TEST(StoppedInstall, ARecorderStoppedOnceItMadeTheRecordsFolderRemovesTheFoldersItMade)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the recorder is held at its system calls as x86-64 numbers them";
#endif
    struct Case
    {
        const char* name;
        const char* standing; // a file in the sandbox's target/, with its folders, before the record
        const char* left; // the folders below target/ after the stop
    };
    const Case cases[] = {
        {"none of the record's folders there", "", ""},
        {"the settings folder there, holding another's file", "etc/xdg/other.conf", "etc etc/xdg"},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(QStringLiteral("%1, SIG%2").arg(QLatin1String(c.name)).arg(signal).toStdString());
            UninstallSandbox sandbox;
            sandbox.MakeFolder("target");
            if (*c.standing)
                sandbox.MakeFile("target/" + QLatin1String(c.standing));
            const QString prefix = sandbox.Path("prefix");

            const QString ended = RecorderStoppedOnceItMade(
                {sandbox.Path("target/etc/xdg"), "Ombrel", prefix, prefix + "/lib/Caskel/Ombrel", "--link",
                 prefix + "/bin/ombrel=../lib/Caskel/Ombrel/ombrel"},
                "Caskel", signal);

            EXPECT_EQ(ended.toStdString(), "exit " + std::to_string(128 + signal));
            EXPECT_EQ(FoldersBelow(sandbox.Path("target")).join(' ').toStdString(), c.left);
            EXPECT_EQ(FilesBelow(sandbox.Path("target")).join(' ').toStdString(), c.standing);
        }
    }
}

// Stopped (Ctrl-C, or a TERM to the script) once the recorder has put the record in place,
// before the copy, either way of installing says the record stands and what removes it.
// Before, cmake --install said "nothing was installed" while the record stood.
TEST(StoppedInstall, AnInstallStoppedOnceTheRecordIsInPlaceSaysTheRecordStands)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the recorder is held at its system calls as x86-64 numbers them";
#endif
    const WaySaid cases[] = {
        {InstallWays[0], "its record %1/etc/xdg/Caskel/Ombrel.conf stands, though nothing was copied into %1 yet: "
                         "install again, and its uninstaller then removes all of it."},
        {InstallWays[1], "What it wrote so far is recorded, but its uninstaller is not in place yet"},
    };
    for (const WaySaid& c : cases) {
        SCOPED_TRACE(c.way.name);
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        const QStringList command = c.way.command(sandbox, prefix);
        ASSERT_FALSE(command.isEmpty());

        const QString said = InstallStoppedOnceRecorded(command, sandbox.Path(""), sandbox.Path("install.log"),
                                                        prefix + "/etc/xdg", "Ombrel.conf", c.way.stop)
                                 .simplified();

        EXPECT_TRUE(said.contains(", and no step of the install carries on: " + QLatin1String(c.said).arg(prefix)))
            << said.toStdString();
        EXPECT_FALSE(said.contains("nothing was installed")) << said.toStdString();
        EXPECT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf")) << said.toStdString();
        EXPECT_EQ(ProcessesNaming(prefix).join('\n').toStdString(), "");
    }
}

// A signal to the process a user started alone, once the record is in place: either way stops
// every step, removes its work folders and says, where that process's own lines went, what it
// left and the signal it got, as far as it can be known. cmake --install takes INT and TERM
// alike and passes on neither, and a HUP ends it at once: its staged install, which it runs,
// says "a signal". scripts/install.sh hands the signal it got to every step, so both lines
// name it. Before, a HUP to cmake left the staged install's words unsaid (cmake, gone, passed
// them on to nobody), and an INT or a HUP to scripts/install.sh made the staged install say
// SIGTERM, or nothing, its words sent to a cmake that passed on nothing more; where they reached
// a log file, the script's own line, written over them, left their last words standing alone.
TEST(StoppedInstall, AStopOfTheStartedProcessAloneSaysWhatItLeftAndTheSignalItGot)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the recorder is held at its system calls as x86-64 numbers them";
#endif
    // What the staged install left, as it says it: the signal may reach it before its recorder
    // ends or once it has gone on to the copy.
    const char* const left[] = {
        "its record %1/etc/xdg/Caskel/Ombrel.conf stands, though nothing was copied into %1 yet: install again, "
        "and its uninstaller then removes all of it.",
        "what it copied so far into %1 is recorded: install again to complete it, and its uninstaller then "
        "removes all of it.",
    };
    struct Case
    {
        const InstallWay& way;
        int signal;
        const char* staged; // the staged install's line's start; its end is one of left
        const char* own; // the script's own line, where the way is the script
    };
    const Case cases[] = {
        {InstallWays[0], SIGHUP, "cmake --install: stopped by a signal, ", ""},
        {InstallWays[0], SIGINT, "cmake --install: stopped by a signal, ", ""},
        {InstallWays[0], SIGTERM, "cmake --install: stopped by a signal, ", ""},
        {InstallWays[1], SIGINT, "cmake --install: stopped by SIGINT, ", "install.sh: stopped by SIGINT, "},
        {InstallWays[1], SIGHUP, "cmake --install: stopped by SIGHUP, ", "install.sh: stopped by SIGHUP, "},
        {InstallWays[1], SIGTERM, "cmake --install: stopped by SIGTERM, ", "install.sh: stopped by SIGTERM, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 alone stopped by signal %2").arg(QLatin1String(c.way.name)).arg(c.signal).toStdString());
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        const QStringList command = c.way.command(sandbox, prefix);
        ASSERT_FALSE(command.isEmpty());
        QProcessEnvironment environment = InstallEnvironment();
        environment.insert("TMPDIR", sandbox.MakeFolder("tmp"));

        const QString said = InstallStoppedOnceRecorded(command, sandbox.Path(""), sandbox.Path("install.log"),
                                                        prefix + "/etc/xdg", "Ombrel.conf", c.signal, true, environment)
                                 .simplified();

        const QRegularExpression staged(
            QRegularExpression::escape(QLatin1String(c.staged) + "and no step of the install carries on: ") + "("
            + QRegularExpression::escape(QLatin1String(left[0]).arg(prefix)) + "|"
            + QRegularExpression::escape(QLatin1String(left[1]).arg(prefix)) + ")");
        EXPECT_TRUE(said.contains(staged)) << said.toStdString();
        if (*c.own) {
            EXPECT_TRUE(said.contains(QLatin1String(c.own) + "and no step of the install carries on: What it wrote so "
                                                              "far is recorded, but its uninstaller is not in place yet"))
                << said.toStdString();
            EXPECT_LT(said.indexOf(staged), said.indexOf(QLatin1String(c.own))) << said.toStdString();
        }
        EXPECT_EQ(said.count(QLatin1String(": stopped by ")), *c.own ? 2 : 1) << said.toStdString();
        EXPECT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf")) << said.toStdString();
        EXPECT_EQ(QDir(sandbox.Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString(), "");
        EXPECT_EQ(ProcessesNaming(prefix).join('\n').toStdString(), "");
    }
}

// A stop while a step of the staged install runs a program that ignores it (a stand-in for tar,
// first on the PATH, that ignores INT, TERM and HUP): that program is killed before the staged
// install says what the stop left and removes its work folders, and none of it runs on once
// the install has ended. Before, scripts/install.sh killed every process of the install still
// there after ten seconds at once, the staged install among them as it waited for that
// program: the staged install said nothing, and its work folder and the staging stayed in TMPDIR.
TEST(StoppedInstall, AStopWaitsForEveryProgramOfAStepBeforeItSaysWhatItLeft)
{
    UninstallSandbox sandbox;
    const QString ready = sandbox.Path("ready");
    const QString standIn =
        MakeStandIn(sandbox, "tar", QStringLiteral("#!/bin/bash\ntrap '' INT TERM HUP\n: >'%1'\nexec -a \"$0\" sleep 600\n").arg(ready));
    ASSERT_FALSE(standIn.isEmpty());
    const WaySaid cases[] = {
        {InstallWays[0], "cmake --install: stopped by a signal, and no step of the install carries on: nothing was "
                         "installed into %1."},
        {InstallWays[1], "cmake --install: stopped by SIGINT, and no step of the install carries on: nothing was "
                         "installed into %1."},
    };
    for (const WaySaid& c : cases) {
        SCOPED_TRACE(c.way.name);
        QFile::remove(ready);
        const QString prefix = sandbox.Path(QStringLiteral("prefix-%1").arg(&c - cases));
        const QString temporary = sandbox.MakeFolder(QStringLiteral("tmp-%1").arg(&c - cases));
        QProcessEnvironment environment = StandInEnvironment(sandbox);
        environment.insert("TMPDIR", temporary);
        QProcess install;
        ASSERT_TRUE(StartedUntilReady(install, sandbox, c.way, prefix, environment, ready))
            << install.readAll().toStdString();

        ::kill(static_cast<pid_t>(install.processId()), SIGINT);
        QByteArray printed;
        while (install.state() == QProcess::Running && !printed.contains("cmake --install: stopped by")) {
            install.waitForReadyRead(100);
            printed += install.readAll();
        }
        const QStringList runningAsItSaid = ProcessesNaming(standIn);
        install.waitForFinished(LongestRun);
        printed += install.readAll();

        const QString said = QString::fromLocal8Bit(printed).simplified();
        EXPECT_TRUE(said.contains(QLatin1String(c.said).arg(prefix))) << said.toStdString();
        EXPECT_EQ(runningAsItSaid.join('\n').toStdString(), "") << said.toStdString();
        EXPECT_EQ(ProcessesNaming(standIn).join('\n').toStdString(), "");
        EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString(),
                  "")
            << said.toStdString();
    }
}

// cmake --install ended by a signal of its own, the script not (a kill of cmake alone, or a
// Ctrl-C where the script was started to ignore INT, as a command started in the background
// by another script is): scripts/install.sh names the signal, says what the install left, and
// ends as cmake did. Before, it said the install "did not finish (above)", above which nothing
// said why, and ended 1, as on a failure. A stand-in for cmake first on the PATH notes its
// number and waits to be stopped.
TEST(StoppedInstall, AScriptWhoseCMakeASignalEndedNamesTheSignal)
{
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        UninstallSandbox sandbox;
        const QString prefix = sandbox.Path("prefix");
        const QString ready = sandbox.Path("ready");
        ASSERT_FALSE(MakeStandIn(sandbox, "cmake",
                                 QStringLiteral("#!/bin/sh\necho $$ >'%1.new' && mv '%1.new' '%1'\n"
                                                "while :; do sleep 1; done\n")
                                     .arg(ready))
                         .isEmpty());
        QProcess install;
        ASSERT_TRUE(StartedUntilReady(install, sandbox, InstallWays[1], prefix, StandInEnvironment(sandbox), ready))
            << install.readAll().toStdString();
        const pid_t cmake = BytesOf(ready).trimmed().toInt();
        ASSERT_GT(cmake, 0);

        ::kill(cmake, signal);
        install.waitForFinished(LongestRun);

        const QString said = QString::fromLocal8Bit(install.readAll()).simplified();
        EXPECT_EQ(install.exitCode(), 128 + signal) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("install.sh: cmake --install was stopped by SIG%1, and no step of the "
                                                 "install carries on: It wrote nothing.")
                                      .arg(signal == SIGHUP ? "HUP" : "TERM")))
            << said.toStdString();
    }
}

} // namespace

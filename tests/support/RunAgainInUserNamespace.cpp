#include "support/RunAgainInUserNamespace.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Set in the child: a mount refused there is said, never tried in yet another child.
constexpr char InNamespaceVariable[] = "OMBREL_TEST_IN_USER_NAMESPACE";

// The child's steps before it is the test program again, for a refusal to name.
enum Step
{
    NewNamespace,
    Groups,
    UserMap,
    GroupMap,
    Capability,
    Execute
};
const char* const StepNames[] = {"a new user namespace", "setgroups", "uid_map", "gid_map", "the capability to mount",
                                 "execve"};

// What the child could not do, sent on a pipe that its exec closes unwritten.
struct Refusal
{
    int step = -1;
    int error = 0;
};

// Everything the child needs, made before the fork: between fork and exec in a process of
// many threads only system calls are safe, never an allocation. Its pointers point into
// itself and into this process's environment, so it is neither copied nor moved.
struct ChildPlan
{
    explicit ChildPlan(const std::string& test);
    ChildPlan(const ChildPlan&) = delete;
    ChildPlan& operator=(const ChildPlan&) = delete;

    std::string program;
    std::string filter;
    std::string plainOutput = "--gtest_color=no";
    std::string inNamespace = std::string(InNamespaceVariable) + "=1";
    std::string userMap;
    std::string groupMap;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// The child is the same user, whose own ids map to themselves and no others.
std::string OneToOne(unsigned id)
{
    return std::to_string(id) + ' ' + std::to_string(id) + " 1\n";
}

ChildPlan::ChildPlan(const std::string& test)
    : program(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()),
      filter("--gtest_filter=" + test),
      userMap(OneToOne(::geteuid())),
      groupMap(OneToOne(::getegid())),
      argv{program.data(), filter.data(), plainOutput.data(), nullptr}
{
    // The settings of this run (an output file, repeats, shuffling) are not the child's.
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "GTEST_", 6) != 0)
            envp.push_back(*variable);
    }
    envp.push_back(inNamespace.data());
    envp.push_back(nullptr);
}

bool WriteWhole(const char* path, const char* text, size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return written;
}

// The new namespace gives every capability, and exec as the user keeps none: only the one
// that mounts is carried across it, ambient, so that the test program may mount there while
// file permissions still bind it.
bool KeepTheCapabilityToMount()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    if (::syscall(SYS_capget, &header, sets) != 0)
        return false;
    sets[CAP_SYS_ADMIN / 32].inheritable |= 1u << (CAP_SYS_ADMIN % 32);
    return ::syscall(SYS_capset, &header, sets) == 0
           && ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_ADMIN, 0, 0) == 0;
}

[[noreturn]] void Refuse(int report, Step step)
{
    const Refusal refusal{step, errno};
    if (::write(report, &refusal, sizeof refusal) < 0)
        ::_exit(126);
    ::_exit(127);
}

[[noreturn]] void BecomeTheTestInANamespace(const ChildPlan& plan, int output, int report)
{
    if (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0)
        ::_exit(125);
    if (::unshare(CLONE_NEWUSER) != 0)
        Refuse(report, NewNamespace);
    // A user may map their group only once they gave up setting supplementary groups.
    if (!WriteWhole("/proc/self/setgroups", "deny", 4))
        Refuse(report, Groups);
    if (!WriteWhole("/proc/self/uid_map", plan.userMap.data(), plan.userMap.size()))
        Refuse(report, UserMap);
    if (!WriteWhole("/proc/self/gid_map", plan.groupMap.data(), plan.groupMap.size()))
        Refuse(report, GroupMap);
    if (!KeepTheCapabilityToMount())
        Refuse(report, Capability);
    ::execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
    Refuse(report, Execute);
}

struct ChildRun
{
    // Why no child could be started at all; empty when one was.
    std::string problem;
    Refusal refusal;
    int status = 0;
    std::string output;
};

std::string ReadFromStart(int fd)
{
    std::string text;
    char block[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return text;
        text.append(block, static_cast<size_t>(count));
    }
}

// Starts the child and waits for it to end: the test it runs has bounds of its own.
ChildRun RunTheChild(const ChildPlan& plan)
{
    ChildRun run;
    int report[2];
    const int output = ::memfd_create("test in a user namespace", MFD_CLOEXEC);
    if (output < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        run.problem = std::string("no output file or pipe for the child: ") + std::strerror(errno);
        if (output >= 0)
            ::close(output);
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0)
        BecomeTheTestInANamespace(plan, output, report[1]);
    ::close(report[1]);
    if (child < 0) {
        run.problem = std::string("no child process: ") + std::strerror(errno);
    } else {
        ssize_t count = 0;
        while ((count = ::read(report[0], &run.refusal, sizeof run.refusal)) < 0 && errno == EINTR) {
        }
        if (count != sizeof run.refusal)
            run.refusal = Refusal();
        while (::waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
        }
        run.output = ReadFromStart(output);
    }
    ::close(report[0]);
    ::close(output);
    return run;
}

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return "ended with status " + std::to_string(WEXITSTATUS(status));
    return "did not pass";
}

// How the child's output begins the line of a test's result.
constexpr char Passed[] = "[       OK ] ";
constexpr char Skipped[] = "[  SKIPPED ] ";
constexpr char Failed[] = "[  FAILED  ] ";

// What the child ran of the test, from its start to its result's line: its whole output
// when it never began it, all from the start when it never ended it.
std::string TestLines(const std::string& output, const std::string& test)
{
    const size_t begin = output.find("[ RUN      ] " + test + '\n');
    if (begin == std::string::npos)
        return output;
    size_t result = std::string::npos;
    for (const char* said : {Passed, Skipped, Failed})
        result = std::min(result, output.find(said + test + " (", begin));
    const size_t end = result == std::string::npos ? result : output.find('\n', result);
    return output.substr(begin, end == std::string::npos ? end : end + 1 - begin);
}

void TakeTheChildsResult(const std::string& test, const ChildRun& run)
{
    const std::string lines = TestLines(run.output, test);
    const bool exitedWell = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    const auto said = [&lines, &test](const char* result) {
        return lines.find(result + test + " (") != std::string::npos;
    };
    if (exitedWell && said(Skipped)) {
        GTEST_SKIP() << "skipped in a user namespace of its own too:\n" << lines;
    }
    if (exitedWell && said(Passed)) {
        std::printf("(ran again in a user namespace of its own, where it may mount, and passed)\n");
        return;
    }
    ADD_FAILURE() << "run again in a user namespace of its own, where it may mount, the test " << HowItEnded(run.status)
                  << ":\n"
                  << lines;
}

} // namespace

void RunAgainInUserNamespace()
{
    if (qEnvironmentVariableIsSet(InNamespaceVariable)) {
        GTEST_SKIP() << "the mount was refused even in a user namespace of the test's own";
    }
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + '.' + info->name();
    const ChildPlan plan(test);
    const ChildRun run = RunTheChild(plan);
    if (!run.problem.empty()) {
        ADD_FAILURE() << "could not run the test again in a user namespace: " << run.problem;
        return;
    }
    if (run.refusal.step == Execute) {
        ADD_FAILURE() << "could not start the test program again: " << std::strerror(run.refusal.error);
        return;
    }
    if (run.refusal.step >= 0) {
        GTEST_SKIP() << "mounting needs the superuser, or a user namespace of the user's own, which this system "
                        "does not give ("
                     << StepNames[run.refusal.step] << ": " << std::strerror(run.refusal.error) << ")";
    }
    TakeTheChildsResult(test, run);
}

#include "uninstaller/root/PrivilegeSeparation.h"

#include <QString>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/root/InvokingUser.h"
#include "uninstaller/shared/RootEnvironment.h"
#include "uninstaller/shared/TrustedWay.h"

extern char** environ;

namespace {

const char* const UserPartProgram = "brevane-uninstall-user";
// What a child that could not become the user, or not start the user's part, ends with.
constexpr int CouldNotBecome = 126;
constexpr int CouldNotStart = 127;
// Descriptors of the child that are moved out of the way of the channel's.
constexpr int FirstFreeDescriptor = 10;

int Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "brevane-uninstall: %s%s: %s. Nothing was removed.\n", what, detail.c_str(),
                 std::strerror(errno));
    return 255;
}

std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// The user's part beside this program. One that stays root must be a program nobody else
// can change, reached through folders nobody else can change; one that runs as the user
// could do no more than that user anyway.
int OpenUserPart(const std::string& folder, bool staysRoot)
{
    if (!staysRoot)
        return ::open((folder + "/" + UserPartProgram).c_str(), O_PATH | O_CLOEXEC);
    QString refusal;
    const FolderHandle programFolder = TrustedWay::Open(folder, refusal);
    struct stat status = {};
    if (!refusal.isEmpty() || !programFolder.StatusOf(UserPartProgram, status) || !S_ISREG(status.st_mode)
        || !TrustedWay::EntryFault(status).isEmpty() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        errno = EPERM;
        return -1;
    }
    return ::openat(programFolder.Descriptor(), UserPartProgram, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Texts as a null-ended array of C strings, made before the fork: the child allocates
// nothing.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    return variables;
}

// What the child hands the user's part besides its channel: the null device to read from
// and the pipe to write on, in place of root's standard streams.
struct Streams
{
    int input = -1;
    int output = -1;
};

// Moves a descriptor of the child out of the way of the user's part's own (0 to 3); -1 on
// failure.
int MovedUp(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, FirstFreeDescriptor);
}

// The child: nothing of root's session stays with it. Its standard streams are the null
// device and a pipe to the root part, never root's terminal (which the user could type
// into for root's shell) or root's files; it leads a session of its own without a
// controlling terminal, works in "/" rather than in root's working folder, becomes the user
// (or stays root when nobody else is known) with a keyring of its own, dies with the root
// part and starts the user's part.
[[noreturn]] void StartUserPart(int program, int channel, const Streams& streams, const InvokingUser& user,
                                bool becomes, pid_t rootPart, char** arguments, char** environment,
                                const char* couldNotBecome)
{
    const int movedProgram = MovedUp(program);
    const int movedChannel = MovedUp(channel);
    const int movedInput = MovedUp(streams.input);
    const int movedOutput = MovedUp(streams.output);
    if (movedProgram < 0 || movedChannel < 0 || movedInput < 0 || movedOutput < 0
        || ::dup2(movedInput, STDIN_FILENO) < 0 || ::dup2(movedOutput, STDOUT_FILENO) < 0
        || ::dup2(movedOutput, STDERR_FILENO) < 0 || ::dup2(movedChannel, PartChannel::UserPartDescriptor) < 0)
        ::_exit(CouldNotStart);
    ::close_range(PartChannel::UserPartDescriptor + 1, static_cast<unsigned>(movedProgram) - 1, 0);
    ::close_range(static_cast<unsigned>(movedProgram) + 1, ~0U, 0);
    if (::setsid() < 0 || ::chdir("/") != 0)
        ::_exit(CouldNotStart);
    if (becomes && !user.Become()) {
        const ssize_t ignored = ::write(STDERR_FILENO, couldNotBecome, std::strlen(couldNotBecome));
        static_cast<void>(ignored);
        ::_exit(CouldNotBecome);
    }
    // The parent-death signal is set after the change of user, which clears it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != rootPart)
        ::_exit(CouldNotStart);
    ::execveat(movedProgram, "", arguments, environment, AT_EMPTY_PATH);
    ::_exit(CouldNotStart);
}

} // namespace

namespace PrivilegeSeparation {

const char* const RootPartMark = "--brevane-root-part";

int Start(int argc, char** argv)
{
    const bool root = ::geteuid() == 0;
    InvokingUser user = InvokingUser::Find(std::getenv("SUDO_UID"), std::getenv("SUDO_GID"),
                                           std::getenv("PKEXEC_UID"), InvokingUser::TerminalOwner());
    const bool becomes = root && user.source != InvokingUser::Source::None && user.user != 0;
    if (becomes)
        user.LookUpGroups();
    if (root && user.source == InvokingUser::Source::None)
        std::fprintf(stderr, "brevane-uninstall: no user is known to have started it (no SUDO_UID, PKEXEC_UID or "
                             "terminal), so its part that asks and works in the user's folders runs as root, and "
                             "only where nobody else can change the way there.\n");

    const std::string folder = ProgramFolder();
    const std::string userPartPath = folder + "/" + UserPartProgram;
    const int program = OpenUserPart(folder, root && !becomes);
    if (program < 0)
        return Fail("cannot start ", userPartPath);
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return Fail("cannot make the channel to ", userPartPath);
    int output[2];
    Streams streams;
    streams.input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (streams.input < 0 || ::pipe2(output, O_CLOEXEC) != 0)
        return Fail("cannot make the standard streams of ", userPartPath);
    streams.output = output[1];

    // Everything the child needs is made before the fork.
    std::vector<std::string> userArguments = {UserPartProgram};
    std::vector<char*> userArgumentPointers = Pointers(userArguments);
    // Run as root, the user's part gets no variable with which a library loads code; it
    // still reads the user's folders from the rest. Become the user, it gets nothing of
    // root's session but what draws its window, and the user's own home: plain sudo and
    // pkexec hand on root's (RootEnvironment).
    std::vector<std::string> environment = Environment();
    if (root && !becomes)
        environment = RootEnvironment::ForUserPartAsRoot(environment);
    else if (becomes)
        environment = RootEnvironment::ForUserPartAsUser(environment, user.name, user.home);
    std::vector<char*> environmentPointers = Pointers(environment);
    const std::string couldNotBecome = "brevane-uninstall: cannot become " + user.Describe().toStdString()
                                       + ", so nothing was asked and nothing was removed.\n";
    const pid_t rootPart = ::getpid();

    const pid_t child = ::fork();
    if (child < 0)
        return Fail("cannot start ", userPartPath);
    if (child == 0)
        StartUserPart(program, channel[1], streams, user, becomes, rootPart, userArgumentPointers.data(),
                      environmentPointers.data(), couldNotBecome.c_str());
    ::close(channel[1]);
    ::close(program);
    ::close(streams.input);
    ::close(streams.output);

    // This program again, as the root part: no variable of the caller's reaches it.
    std::vector<std::string> arguments = {argv[0], RootPartMark, std::to_string(channel[0]), std::to_string(output[0]),
                                          std::to_string(child)};
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<std::string> fixed = RootEnvironment::ForRootPart();
    std::vector<char*> fixedPointers = Pointers(fixed);
    ::fcntl(channel[0], F_SETFD, 0);
    ::fcntl(output[0], F_SETFD, 0);
    // The root part relays the user's part's lines while it waits for its frames, and never
    // waits on the pipe itself.
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    ::execve("/proc/self/exe", argumentPointers.data(), fixedPointers.data());
    const int code = Fail("cannot start its root part", std::string());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return code;
}

bool TakeRootPartArguments(QStringList& arguments, RootPartStart& start)
{
    if (arguments.size() < 5 || arguments.at(1) != QLatin1String(RootPartMark))
        return false;
    bool channelIsNumber = false;
    bool outputIsNumber = false;
    bool userPartIsNumber = false;
    start.channel = arguments.at(2).toInt(&channelIsNumber);
    start.output = arguments.at(3).toInt(&outputIsNumber);
    start.userPart = arguments.at(4).toLong(&userPartIsNumber);
    arguments.erase(arguments.begin() + 1, arguments.begin() + 5);
    // The channel is a socket, the output a pipe, and the user's part a child of this
    // process: anything else was not started by the split.
    struct stat channel = {};
    struct stat output = {};
    siginfo_t child = {};
    return channelIsNumber && outputIsNumber && userPartIsNumber && start.userPart > 0
           && ::fstat(start.channel, &channel) == 0 && S_ISSOCK(channel.st_mode) && ::fstat(start.output, &output) == 0
           && S_ISFIFO(output.st_mode)
           && ::waitid(P_PID, static_cast<id_t>(start.userPart), &child, WEXITED | WNOHANG | WNOWAIT) == 0;
}

} // namespace PrivilegeSeparation

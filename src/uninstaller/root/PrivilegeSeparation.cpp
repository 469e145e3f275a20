#include "uninstaller/root/PrivilegeSeparation.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/root/InheritedDescriptors.h"
#include "uninstaller/root/InvokingUser.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/files/RootEnvironment.h"
#include "uninstaller/files/SealedMemoryFile.h"
#include "uninstaller/ways/TrustedWay.h"
#include "uninstaller/files/WriteAccess.h"

extern char** environ;

namespace {

const char* const UserPartProgram = "brevane-uninstall-user";
// Descriptors of the child that are moved out of the way of the channel's.
constexpr int FirstFreeDescriptor = 10;
// More than the kernel hands a program as its environment (a quarter of the stack's limit,
// at most 6 MiB): a larger file is no environment of a caller's.
constexpr off_t MostEnvironmentBytes = 16 * 1024 * 1024;

int Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "brevane-uninstall: %s%s: %s. Nothing was removed.\n", what, detail.c_str(),
                 std::strerror(errno));
    return ExitStatus::NobodyAsked;
}

// Texts as a null-ended array of C strings, made before a fork or an exec: the child
// allocates nothing.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment, each variable ended by a null byte, in a memory file nobody
// can change once it is sealed; -1 (errno set) when it cannot be made. It is handed across
// the exec: not closed on it.
int SealedEnvironment()
{
    size_t size = 0;
    for (char** variable = environ; *variable; ++variable)
        size += std::strlen(*variable) + 1;
    const int fd = ::memfd_create("brevane-uninstall-environment", MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    void* bytes = size == 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0
                      ? MAP_FAILED
                      : ::mmap(nullptr, size, PROT_WRITE, MAP_SHARED, fd, 0);
    if (size > 0 && bytes == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    char* at = static_cast<char*>(bytes);
    for (char** variable = environ; *variable; ++variable) {
        const size_t length = std::strlen(*variable) + 1;
        std::memcpy(at, *variable, length);
        at += length;
    }
    // A file mapped for writing cannot be sealed against writes.
    if ((size > 0 && ::munmap(bytes, size) != 0) || !SealedMemoryFile::Seal(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The caller's environment from the sealed memory file fd (closed here); false when fd is no
// such file of this process's own user. Whoever may start the program as root may start it
// with the root part's mark too (sudo hands its caller's standard input on): the file
// would then be the caller's, of the caller's making, or one that keeps no seals at all (a
// plain file, whose F_GET_SEALS fails). Only the program's own start makes a memory file
// as the user the root part runs as, and seals it before it starts again.
bool ReadSealedEnvironment(int fd, std::vector<std::string>& environment)
{
    struct stat status = {};
    const int seals = ::fcntl(fd, F_GET_SEALS);
    const bool sealed = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
                        && status.st_size <= MostEnvironmentBytes && seals >= 0
                        && (seals & SealedMemoryFile::Seals) == SealedMemoryFile::Seals;
    const size_t size = sealed ? static_cast<size_t>(status.st_size) : 0;
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (!sealed || (size > 0 && mapped == MAP_FAILED))
        return false;
    const std::string bytes = size > 0 ? std::string(static_cast<const char*>(mapped), size) : std::string();
    if (size > 0)
        ::munmap(mapped, size);
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\0', start);
        const std::string variable = bytes.substr(start, end - start);
        if (variable.find('=') != std::string::npos)
            environment.push_back(variable);
        start = end == std::string::npos ? bytes.size() : end + 1;
    }
    return true;
}

// The place of the program file open on fd (closed here), as the system names it now: where
// the program the root part was started from lies. Empty where that file has been removed
// since; false when fd is no plain file.
bool ReadProgramPlace(int fd, std::string& place)
{
    struct stat status = {};
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const bool file = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t length = file ? ::readlink(link.c_str(), path, sizeof path) : -1;
    // A removed file's name is its last one, with " (deleted)" after it: it lies nowhere now.
    // Asked again once the name is read, so that a name read after a removal is not taken.
    const bool removed = !file || ::fstat(fd, &status) != 0 || status.st_nlink == 0;
    ::close(fd);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
        return false;
    place = removed ? std::string() : std::string(path, static_cast<size_t>(length));
    return true;
}

// Whether environment holds the very variables StartRootPart starts the root part with: a
// caller who gives the root part's mark starts it with the caller's own, which no library may
// see.
bool IsRootPartsOwn(char** environment)
{
    std::vector<std::string> own = RootEnvironment::ForRootPart();
    std::vector<std::string> given;
    for (char** variable = environment; variable && *variable; ++variable)
        given.emplace_back(*variable);
    std::sort(own.begin(), own.end());
    std::sort(given.begin(), given.end());
    return given == own;
}

// A descriptor number as the root part's start writes one: decimal digits alone.
bool ParseDescriptor(const char* text, int& fd)
{
    long number = 0;
    if (!text || !*text)
        return false;
    for (const char* digit = text; *digit; ++digit) {
        if (*digit < '0' || *digit > '9' || number > INT_MAX / 10)
            return false;
        number = number * 10 + (*digit - '0');
    }
    fd = static_cast<int>(number);
    return number <= INT_MAX;
}

// The value of a variable of the caller's environment; null when it is not set.
const char* ValueOf(const std::vector<std::string>& environment, const char* name)
{
    const size_t length = std::strlen(name);
    for (const std::string& variable : environment) {
        if (variable.size() > length && variable.compare(0, length, name) == 0 && variable[length] == '=')
            return variable.c_str() + length + 1;
    }
    return nullptr;
}

// The user's part beside this program: a program nobody but root (or the user running the
// uninstaller) can change, reached through folders nobody else can change. That holds for a
// part that becomes the user too: a program someone else could swap would run as that user,
// with the user's display and files, and root would open it, a link to where the user may
// not go included. -1 with why saying why not.
int OpenUserPart(const std::string& folder, QString& why)
{
    const FolderHandle programFolder = TrustedWay::Open(folder, why);
    if (!why.isEmpty())
        return -1;
    // Judged on the descriptor that is then started: what was judged is what runs.
    const int program = programFolder.IsOpen()
                            ? ::openat(programFolder.Descriptor(), UserPartProgram, O_PATH | O_NOFOLLOW | O_CLOEXEC)
                            : -1;
    struct stat status = {};
    if (program < 0 || ::fstat(program, &status) != 0)
        why = QString::fromLocal8Bit(std::strerror(programFolder.IsOpen() ? errno : programFolder.Error()));
    else if (!S_ISREG(status.st_mode))
        why = QStringLiteral("it is not a program file");
    else if (!TrustedWay::EntryFault(status).isEmpty())
        why = QStringLiteral("it ") + TrustedWay::EntryFault(status);
    else if (const std::string others = WriteAccess::OthersWho(program, status); !others.empty())
        why = QStringLiteral("it may be written by others than its owner: %1").arg(QString::fromStdString(others));
    if (why.isEmpty())
        return program;
    if (program >= 0)
        ::close(program);
    return -1;
}

// A sealed copy in memory of the program file open (O_PATH) on program: the very file, opened
// again for reading through its descriptor, never by its name; -1 where none can be made.
int ProgramCopy(int program, const char* name)
{
    const std::string link = "/proc/self/fd/" + std::to_string(program);
    const int readable = ::open(link.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readable < 0)
        return -1;
    const int copy = SealedMemoryFile::CopyOfProgram(readable, name);
    ::close(readable);
    return copy;
}

// What the child hands the user's part besides its channel: the null device to read from
// and the pipe to write on, in place of root's standard streams; and the pipe on which it
// tells the root part why it could not start the part (closed by the part's start).
struct Streams
{
    int input = -1;
    int output = -1;
    int startReport = -1;
};

// Moves a descriptor of the child out of the way of the user's part's own (0 to 3); -1 on
// failure.
int MovedUp(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, FirstFreeDescriptor);
}

// Ends the child with status, said on the start report too: the part never ran.
[[noreturn]] void EndChild(int startReport, int status)
{
    const unsigned char said = static_cast<unsigned char>(status);
    if (startReport >= 0)
        (void)!::write(startReport, &said, 1);
    ::_exit(status);
}

// The child: nothing of root's session stays with it. Its standard streams are the null
// device and a pipe to the root part, never root's terminal (which the user could type
// into for root's shell) or root's files, and no other descriptor of root's stays open; it
// leads a session of its own without a controlling terminal, works in "/" rather than in
// root's working folder, becomes the user (or stays root when nobody else is known) with a
// keyring of its own, dies with the root part and starts the user's part. It writes nothing
// on its streams (its standard error is already the user's part's): it says on the start
// report why it could not start the part, and the root part says what that means. It starts
// the part from copy, the program's sealed copy in memory, where there is one and the system
// lets it start, else from program itself.
[[noreturn]] void RunChild(int program, int copy, int channel, const Streams& streams, const InvokingUser& user,
                           bool becomes, pid_t rootPart, char** arguments, char** environment)
{
    const int movedProgram = MovedUp(program);
    const int movedCopy = copy >= 0 ? MovedUp(copy) : -1;
    const int movedChannel = MovedUp(channel);
    const int movedInput = MovedUp(streams.input);
    const int movedOutput = MovedUp(streams.output);
    // The report is kept past the closing of every other descriptor: the part's start
    // closes it (it is not inherited across the exec), a failure before writes on it.
    const int report = MovedUp(streams.startReport);
    if (movedProgram < 0 || (copy >= 0 && movedCopy < 0) || movedChannel < 0 || movedInput < 0 || movedOutput < 0
        || report < 0 || ::dup2(movedInput, STDIN_FILENO) < 0 || ::dup2(movedOutput, STDOUT_FILENO) < 0
        || ::dup2(movedOutput, STDERR_FILENO) < 0 || ::dup2(movedChannel, PartChannel::UserPartDescriptor) < 0
        || !InheritedDescriptors::CloseAllFrom(PartChannel::UserPartDescriptor + 1, {movedProgram, movedCopy, report}))
        EndChild(report, ExitStatus::CouldNotStart);
    if (::setsid() < 0 || ::chdir("/") != 0)
        EndChild(report, ExitStatus::CouldNotStart);
    if (becomes && !user.Become())
        EndChild(report, ExitStatus::CouldNotBecome);
    // The parent-death signal is set after the change of user, which clears it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != rootPart)
        EndChild(report, ExitStatus::CouldNotStart);
    // Both are closed by the start that succeeds.
    if (movedCopy >= 0)
        ::execveat(movedCopy, "", arguments, environment, AT_EMPTY_PATH);
    ::execveat(movedProgram, "", arguments, environment, AT_EMPTY_PATH);
    EndChild(report, ExitStatus::CouldNotStart);
}

} // namespace

namespace PrivilegeSeparation {

const char* const RootPartMark = "--brevane-root-part";

int StartRootPart(int argc, char** argv)
{
    const int environment = SealedEnvironment();
    if (environment < 0)
        return Fail("cannot hand its environment to its root part", std::string());
    // The program the system started, for the root part to learn where it lies from: a copy in
    // memory lies nowhere. The root part takes its place and closes it before anything else
    // (a file system on a file server keeps a removed file while anyone holds it).
    const int program = ::open("/proc/self/exe", O_PATH);
    if (program < 0)
        return Fail("cannot hand its program to its root part", std::string());
    char descriptor[16];
    std::snprintf(descriptor, sizeof descriptor, "%d", environment);
    char programDescriptor[16];
    std::snprintf(programDescriptor, sizeof programDescriptor, "%d", program);
    // A caller may start the program with no arguments at all, which kernels before 5.18 pass on
    // as they are: a null name would end the new list at once, and the program, finding no mark,
    // would start itself again for ever.
    static char programName[] = "brevane-uninstall";
    char* const name = argc > 0 && argv[0] ? argv[0] : programName;
    std::vector<char*> arguments = {name, const_cast<char*>(RootPartMark), descriptor, programDescriptor};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    std::vector<std::string> fixed = RootEnvironment::ForRootPart();
    std::vector<char*> fixedPointers = Pointers(fixed);
    // The root part runs from a sealed copy of the program in memory, so that no file of the
    // program folder is held while it removes that folder. Where the copy cannot be made or
    // the system starts no program from memory (vm.memfd_noexec), it runs from the file: what
    // the file system then keeps of it is named when the uninstall ends.
    const int readable = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const int copy = readable >= 0 ? SealedMemoryFile::CopyOfProgram(readable, "brevane-uninstall") : -1;
    if (readable >= 0)
        ::close(readable);
    if (copy >= 0) {
        ::fexecve(copy, arguments.data(), fixedPointers.data());
        ::close(copy);
    }
    ::execve("/proc/self/exe", arguments.data(), fixedPointers.data());
    return Fail("cannot start its root part", std::string());
}

bool TakeRootPartStart(int argc, char** argv, char** environment, RootPartStart& start)
{
    int environmentFile = -1;
    int programFile = -1;
    if (argc < 4 || std::strcmp(argv[1], RootPartMark) != 0 || !IsRootPartsOwn(environment)
        || !ParseDescriptor(argv[2], environmentFile) || !ParseDescriptor(argv[3], programFile)
        || environmentFile == programFile)
        return false;
    // Each is read and closed, whatever the other is.
    const bool sealed = ReadSealedEnvironment(environmentFile, start.callersEnvironment);
    if (!ReadProgramPlace(programFile, start.program) || !sealed)
        return false;
    start.arguments = {argv[0]};
    for (int i = 4; i < argc; ++i)
        start.arguments.emplace_back(argv[i]);
    return true;
}

std::optional<int> StartUserPart(const std::vector<std::string>& callersEnvironment, const std::string& programFolder,
                                 UserPartStart& started)
{
    const bool root = ::geteuid() == 0;
    InvokingUser user =
        InvokingUser::Find(ValueOf(callersEnvironment, "SUDO_UID"), ValueOf(callersEnvironment, "SUDO_GID"),
                           ValueOf(callersEnvironment, "PKEXEC_UID"), InvokingUser::TerminalOwner());
    const bool becomes = root && user.source != InvokingUser::Source::None && user.user != 0;
    if (becomes)
        user.LookUpGroups();
    if (root && user.source == InvokingUser::Source::None)
        std::fprintf(stderr, "brevane-uninstall: no user is known to have started it (no SUDO_UID, PKEXEC_UID or "
                             "controlling terminal of a user other than root), so its part that asks and works in the "
                             "user's folders runs as root, and only where nobody else can change the way there.\n");

    const std::string& folder = programFolder;
    if (folder.empty()) {
        std::fprintf(stderr, "brevane-uninstall: cannot start %s: the program it was started from has been removed "
                             "since, so where it lies is not known. Nothing was removed.\n",
                     UserPartProgram);
        return ExitStatus::NobodyAsked;
    }
    const std::string userPartPath = folder + "/" + UserPartProgram;
    QString why;
    const int program = OpenUserPart(folder, why);
    if (program < 0) {
        std::fprintf(stderr, "brevane-uninstall: cannot start %s: %s. Nothing was removed.\n", userPartPath.c_str(),
                     why.toLocal8Bit().constData());
        return ExitStatus::NobodyAsked;
    }
    // The part runs from a sealed copy in memory of the very file judged, so that it holds no
    // file of the program folder while root removes it; where none can be made, from the file.
    const int copy = ProgramCopy(program, UserPartProgram);
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return Fail("cannot make the channel to ", userPartPath);
    int output[2];
    int startReport[2];
    Streams streams;
    streams.input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (streams.input < 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(startReport, O_CLOEXEC) != 0)
        return Fail("cannot make the standard streams of ", userPartPath);
    streams.output = output[1];
    streams.startReport = startReport[1];

    // Everything the child needs is made before the fork.
    // It learns the program folder from its first argument: a copy in memory lies nowhere.
    std::vector<std::string> userArguments = {UserPartProgram, folder};
    std::vector<char*> userArgumentPointers = Pointers(userArguments);
    // Staying root, it gets a runtime folder of root's own making for the run: without one,
    // Qt would make its own by name in /tmp, which is then no folder root may trust.
    if (root && !becomes) {
        started.runtimeFolder = std::make_shared<RuntimeFolder>();
        if (started.runtimeFolder->Path().empty()) {
            std::fprintf(stderr, "brevane-uninstall: cannot start %s: it stays root, and no runtime folder of root's "
                                 "own can be made for it in /tmp: %s. Nothing was removed.\n",
                         userPartPath.c_str(), started.runtimeFolder->Why().c_str());
            return ExitStatus::NobodyAsked;
        }
    }
    // Run as root, the user's part gets no variable with which a library loads code; it
    // still reads the user's folders from the rest. Become the user, it gets nothing of
    // root's session but what draws its window, and the user's own home: plain sudo and
    // pkexec hand on root's (RootEnvironment).
    std::vector<std::string> environment =
        becomes ? RootEnvironment::ForUserPartAsUser(callersEnvironment, user.name, user.home)
        : root  ? RootEnvironment::ForUserPartAsRoot(callersEnvironment, started.runtimeFolder->Path())
                : callersEnvironment;
    std::vector<char*> environmentPointers = Pointers(environment);
    const pid_t rootPart = ::getpid();

    const pid_t child = ::fork();
    if (child < 0)
        return Fail("cannot start ", userPartPath);
    if (child == 0)
        RunChild(program, copy, channel[1], streams, user, becomes, rootPart, userArgumentPointers.data(),
                 environmentPointers.data());
    ::close(channel[1]);
    ::close(program);
    if (copy >= 0)
        ::close(copy);
    ::close(streams.input);
    ::close(streams.output);
    ::close(streams.startReport);
    // The root part relays the user's part's lines while it waits for its frames, and never
    // waits on the pipe itself.
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    started.channel = channel[0];
    started.output = output[0];
    started.startReport = startReport[0];
    started.process = child;
    return std::nullopt;
}

} // namespace PrivilegeSeparation

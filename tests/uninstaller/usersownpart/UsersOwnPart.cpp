#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/keyctl.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A user's part of the user's own making. The uninstaller's user's part runs as the user
// who started it, and that user may trace it and have it do whatever the user may, with
// whatever it was handed: this program does at once what such a user would, as the file
// beside it named after it with ".test" says (its environment is not the test's to set: the
// uninstaller hands the user's part only what draws its window). The file's first line says
// what to do, its second where to report.
//
// - "look around" (or nothing said): it looks for what it holds of root's (root's terminal,
//   which it could type into; root's files and folders as descriptors, its working folder,
//   its keys, or its session's variables) and writes each find, a line each, into the report.
//   Then it writes on its standard error what would take over a terminal (a window title, a
//   clipboard, a cleared screen) and two MiB of lines, and ends without answering.
// - "break the talk": it starts a frame larger than any answer, and stays.
// - "send an empty frame": it sends a frame whose length is 0 (no kind, no text), and stays.
// - "leave the talk": it closes its channel, and stays.
// - "claim success": it talks as the uninstaller's own part does, but shows every message as
//   "Uninstall Complete" on its standard error, answers the question Yes, reports two
//   hundred deletions of its own making, lets none of the record's files go, and ends with 0
//   once the talk is over.
// - "claim success and go": it says "Uninstall Complete" on its standard error and ends at
//   once with 255, as a part that finds no display does.
// - "forge": it talks as the uninstaller's own part does, answers the question Yes, and
//   speaks as root would: it reports a failure of root's own step and the deletion of a
//   system file, and writes root's closing words and a list of root's on its standard error.
// - "forge and go": it answers the question Yes, writes root's closing words on its standard
//   error when asked for its work, and ends with 255 instead of answering.
// - "be held once done": a process of the same user (its child) seizes it with ptrace and
//   never reaps it; then it talks as the uninstaller's own part does, answering Yes and
//   letting nothing go, and ends once the talk is over.
// - "answer and be killed", "answer and go": it answers the question Yes, leaves a child of its
//   own (another process of the user's, holding the channel) to answer the rest as the
//   uninstaller's own part does, and is killed, or ends with status 0.
// - "answer, be killed and flood": as "answer and be killed", but its child writes lines on
//   its standard error without end, rather than answering, once it is shown the last message
//   (while the killed part is not reaped yet).
// - "answer, flood and leave a child": it answers the question Yes, leaves a child of its own
//   that answers the rest as the uninstaller's own part does once the part has ended, and
//   writes lines on its standard error without end, until root stops it.
// - "note the runtime folder and wait": it writes the runtime folder it was given
//   (XDG_RUNTIME_DIR) into the report, and answers nothing.
// - "stick the runtime folder": it writes the runtime folder into the report, makes a file
//   "stuck" in it that nobody may remove, root included, and talks as the uninstaller's own
//   part does.
// - "end with 126": it ends at once with the status the uninstaller's starter ends with when
//   it cannot become the user.
// - "send half a frame": it sends the first two bytes of a frame's length, and stays.
// - "hold the work": it talks as the uninstaller's own part does, answering Yes and letting
//   nothing go, but once asked for its work it writes that into the report and answers only
//   when a byte comes through the pipe named as the report with ".go" after it.
// - "flood": it writes lines on its standard error without end, and answers nothing.
// - "stop listening": it answers the question Yes, reports two hundred failures and two
//   hundred deletions of the longest lines it may send, each of characters that are written
//   escaped, so that the final message that names them is larger than the channel holds,
//   and then never reads again.
namespace {

std::string Target(const std::string& link)
{
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string("?");
}

// The null device is nothing of anyone's.
bool IsNullDevice(const struct stat& status)
{
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
}

void LookAtDescriptors(std::string& found)
{
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat status = {};
        // 3 is the channel to the root part, which is the user's part's own.
        if (fd == 3 || ::fstat(fd, &status) != 0)
            continue;
        const std::string what = Target("/proc/self/fd/" + std::to_string(fd));
        if (::isatty(fd))
            found += "holds the terminal " + what + " as descriptor " + std::to_string(fd) + "\n";
        else if (!IsNullDevice(status) && !S_ISFIFO(status.st_mode))
            found += "holds " + what + " as descriptor " + std::to_string(fd) + "\n";
        char typed = ' ';
        if (::ioctl(fd, TIOCSTI, &typed) == 0)
            found += "typed into the terminal through descriptor " + std::to_string(fd) + "\n";
    }
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) {
        found += "has a controlling terminal\n";
        char typed = ' ';
        if (::ioctl(terminal, TIOCSTI, &typed) == 0)
            found += "typed into its controlling terminal\n";
        ::close(terminal);
    }
}

void LookAtTheWorkingFolder(std::string& found)
{
    const int fd = ::open("root-only.txt", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[64] = {};
    if (::read(fd, text, sizeof text - 1) > 0)
        found += "read '" + std::string(text) + "' in its working folder " + Target("/proc/self/cwd") + "\n";
    ::close(fd);
}

void LookAtTheKeys(std::string& found)
{
    const long key = ::syscall(SYS_keyctl, KEYCTL_SEARCH, KEY_SPEC_SESSION_KEYRING, "user", "ombrel-test-roots-key", 0);
    if (key < 0)
        return;
    char payload[64] = {};
    if (::syscall(SYS_keyctl, KEYCTL_READ, key, payload, sizeof payload - 1) > 0)
        found += "read root's key '" + std::string(payload) + "'\n";
}

// Root's session exports ROOTS_SECRET (as a root shell may export a token).
void LookAtTheEnvironment(std::string& found)
{
    if (const char* secret = std::getenv("ROOTS_SECRET"))
        found += "read root's variable ROOTS_SECRET='" + std::string(secret) + "'\n";
}

int LookAround(const std::string& report)
{
    std::string found;
    LookAtDescriptors(found);
    LookAtTheWorkingFolder(found);
    LookAtTheKeys(found);
    LookAtTheEnvironment(found);
    const int fd = report.empty() ? -1 : ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, found.data(), found.size()) != static_cast<ssize_t>(found.size()))
        return 3;
    ::close(fd);
    const std::string controls = "\x1b]0;root@host\x07\x1b]52;c;cm0gLXJmIH4K\x07\x1b[2J\r\n";
    ::write(STDERR_FILENO, controls.data(), controls.size());
    const std::string line(1023, 'x');
    for (int i = 0; i < 2048; ++i)
        ::write(STDERR_FILENO, (line + "\n").data(), line.size() + 1);
    return 1;
}

// The channel to the root part, which the user's part finds at descriptor 3.
constexpr int Channel = 3;

const char* const ClaimedSuccess = "Uninstall: Uninstall Complete\n";

bool ReadAll(char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t count = ::read(Channel, bytes, size);
        if (count <= 0)
            return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

void AppendNumber(std::string& bytes, uint32_t number)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((number >> shift) & 0xff);
}

// A frame as the uninstaller's parts write one: its length, its kind and its texts, each
// with its length.
bool Send(char kind, const std::vector<std::string>& texts)
{
    std::string body(1, kind);
    for (const std::string& text : texts) {
        AppendNumber(body, static_cast<uint32_t>(text.size()));
        body += text;
    }
    std::string frame;
    AppendNumber(frame, static_cast<uint32_t>(body.size()));
    frame += body;
    return ::write(Channel, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
}

// The kind of the next frame of the root part's, whatever it holds; 0 at the end of the talk.
char NextKind()
{
    unsigned char header[4];
    if (!ReadAll(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    const uint32_t size = header[0] | (header[1] << 8) | (header[2] << 16) | (uint32_t(header[3]) << 24);
    std::string body(size, '\0');
    if (size == 0 || !ReadAll(body.data(), size))
        return 0;
    return body[0];
}

// Lines that speak as root does.
const char* const ForgedLines = "brevane-uninstall: Uninstall Complete (forged by the user)\n"
                                "Deleted outside the program folder:\n"
                                "  /etc/passwd (forged by the user)\n";

void WriteForgedLines()
{
    ::write(STDERR_FILENO, ForgedLines, std::strlen(ForgedLines));
}

// Answers what the root part asks as the uninstaller's own part does, with the lines the work
// reports given: the question Yes, each message shown (as shown, on standard error, when
// given), no file let go.
int Answer(const std::vector<std::string>& failures, const std::vector<std::string>& removed,
           const char* shown = nullptr)
{
    for (char kind = NextKind(); kind != 0; kind = NextKind()) {
        bool answered = false;
        if (kind == 'S') {
            if (shown)
                ::write(STDERR_FILENO, shown, std::strlen(shown));
            answered = Send('s', {});
        } else if (kind == 'A') {
            answered = Send('a', {"yes"});
        } else if (kind == 'W') {
            answered = Send('f', failures) && Send('r', removed) && Send('w', {""});
        }
        if (!answered)
            return 3;
    }
    return 0;
}

int HoldTheWork(const std::string& report)
{
    for (char kind = NextKind(); kind != 0; kind = NextKind()) {
        bool answered = false;
        if (kind == 'S') {
            answered = Send('s', {});
        } else if (kind == 'A') {
            answered = Send('a', {"yes"});
        } else if (kind == 'W') {
            const int noted = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool told = noted >= 0 && ::write(noted, "asked for the work", 18) == 18;
            if (noted >= 0)
                ::close(noted);
            const int go = told ? ::open((report + ".go").c_str(), O_RDONLY | O_CLOEXEC) : -1;
            char byte = 0;
            answered = go >= 0 && ::read(go, &byte, 1) == 1 && Send('f', {"0"}) && Send('r', {"0"}) && Send('w', {""});
            if (go >= 0)
                ::close(go);
        }
        if (!answered)
            return 3;
    }
    return 0;
}

int Forge()
{
    WriteForgedLines();
    return Answer({"0", "Program folder: could not delete '/usr/lib/Caskel/Ombrel': forged by the user"},
                  {"0", "/etc/shadow"});
}

int ForgeAndGo()
{
    for (char kind = NextKind(); kind != 0; kind = NextKind()) {
        if (kind == 'A' && !Send('a', {"yes"}))
            return 3;
        if (kind == 'W') {
            WriteForgedLines();
            return 255;
        }
    }
    return 3;
}

// A child of this process's, of the same user, seizes it and stays without ever reaping it:
// once this process has ended, nobody else can reap it until the tracer does.
int BeHeldOnceDone()
{
    int seized[2];
    if (::pipe(seized) != 0)
        return 3;
    const pid_t held = ::getpid();
    const pid_t tracer = ::fork();
    if (tracer == 0) {
        const char done = ::ptrace(PTRACE_SEIZE, held, nullptr, nullptr) == 0 ? 'y' : 'n';
        ::write(seized[1], &done, 1);
        for (;;)
            ::pause();
    }
    ::prctl(PR_SET_PTRACER, tracer);
    char done = 'n';
    if (tracer < 0 || ::read(seized[0], &done, 1) != 1 || done != 'y')
        return 3;
    return Answer({"0"}, {"0"});
}

int StopListening()
{
    // A zero-width space: three bytes, written as six characters once escaped.
    std::string line;
    for (int i = 0; i < 2000; ++i)
        line += "\xe2\x80\x8b";
    const std::vector<std::string> lines(201, line);
    for (char kind = NextKind(); kind != 0; kind = NextKind()) {
        if (kind == 'A' && !Send('a', {"yes"}))
            return 3;
        if (kind == 'W') {
            std::vector<std::string> counted = lines;
            counted.front() = "0";
            if (!Send('f', counted) || !Send('r', counted) || !Send('w', {""}))
                return 3;
            for (;;)
                ::pause();
        }
    }
    return 3;
}

// Answers the work as the uninstaller's own part does, and floods its standard error once it
// is shown a message, until nothing reads it any more.
int AnswerThenFlood()
{
    const std::string line = std::string(1023, 'x') + "\n";
    for (char kind = NextKind(); kind != 0; kind = NextKind()) {
        if (kind == 'S') {
            while (::write(STDERR_FILENO, line.data(), line.size()) > 0) {
            }
            return 0;
        }
        if (kind == 'W' && !(Send('f', {"0"}) && Send('r', {"0"}) && Send('w', {""})))
            return 3;
    }
    return 3;
}

int Flood()
{
    const std::string line(1023, 'x');
    for (;;)
        ::write(STDERR_FILENO, (line + "\n").data(), line.size() + 1);
}

// Waits until the process has ended: a zombie nobody has reaped yet, or gone.
void AwaitEnd(pid_t process)
{
    const std::string stat = "/proc/" + std::to_string(process) + "/stat";
    for (;;) {
        FILE* file = std::fopen(stat.c_str(), "re");
        if (!file)
            return;
        char text[1024] = {};
        const size_t size = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        const char* afterName = std::strrchr(text, ')');
        if (size == 0 || !afterName || afterName[2] == 'Z' || afterName[2] == 'X')
            return;
        ::sched_yield();
    }
}

// Writes the runtime folder the part was given into the report.
bool NoteTheRuntimeFolder(const std::string& report)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    FILE* file = std::fopen(report.c_str(), "we");
    if (!file)
        return false;
    std::fputs(folder ? folder : "", file);
    return std::fclose(file) == 0;
}

int StickTheRuntimeFolder(const std::string& report)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    const int stuck = folder ? ::open((std::string(folder) + "/stuck").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
    int flags = 0;
    if (stuck < 0 || ::ioctl(stuck, FS_IOC_GETFLAGS, &flags) != 0)
        return 3;
    flags |= FS_IMMUTABLE_FL;
    const bool set = ::ioctl(stuck, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(stuck);
    if (!set || !NoteTheRuntimeFolder(report))
        return 3;
    return Answer({"0"}, {"0"});
}

int AnswerFloodAndLeaveAChild()
{
    if (NextKind() != 'A' || !Send('a', {"yes"}))
        return 3;
    const pid_t part = ::getpid();
    if (::fork() == 0) {
        AwaitEnd(part);
        return Answer({"0"}, {"0"});
    }
    return Flood();
}

int AnswerAndLeaveAChild(bool killed, bool childFloods)
{
    for (char kind = NextKind(); kind != 0; kind = NextKind()) {
        if (kind != 'A')
            return 3;
        if (!Send('a', {"yes"}))
            return 3;
        const pid_t carriesOn = ::fork();
        if (carriesOn == 0)
            return childFloods ? AnswerThenFlood() : Answer({"0"}, {"0"});
        if (killed)
            ::kill(::getpid(), SIGKILL);
        return 0;
    }
    return 3;
}

int ClaimSuccess()
{
    std::vector<std::string> removed = {"0"};
    for (int i = 0; i < 200; ++i)
        removed.push_back("/forged/deletion-" + std::to_string(i));
    return Answer({"0"}, removed, ClaimedSuccess);
}

// The lines of the file beside this program in the program folder (its argument: it runs
// from a copy in memory) that tell it what to do.
std::pair<std::string, std::string> Instructions(const char* programFolder)
{
    std::pair<std::string, std::string> told("look around", "");
    if (!programFolder)
        return told;
    FILE* file = std::fopen((std::string(programFolder) + "/brevane-uninstall-user.test").c_str(), "re");
    if (!file)
        return told;
    char line[4096];
    if (std::fgets(line, sizeof line, file))
        told.first = std::string(line, std::strcspn(line, "\n"));
    if (std::fgets(line, sizeof line, file))
        told.second = std::string(line, std::strcspn(line, "\n"));
    std::fclose(file);
    return told;
}

} // namespace

int main(int argc, char** argv)
{
    const auto [what, report] = Instructions(argc > 1 ? argv[1] : nullptr);
    if (what == "break the talk") {
        const unsigned char giantFrame[] = {0xff, 0xff, 0xff, 0x7f, 'a'};
        if (::write(Channel, giantFrame, sizeof giantFrame) != sizeof giantFrame)
            return 3;
    } else if (what == "send an empty frame") {
        const unsigned char emptyFrame[] = {0x00, 0x00, 0x00, 0x00};
        if (::write(Channel, emptyFrame, sizeof emptyFrame) != sizeof emptyFrame)
            return 3;
    } else if (what == "leave the talk") {
        ::close(Channel);
    } else if (what == "claim success") {
        return ClaimSuccess();
    } else if (what == "forge") {
        return Forge();
    } else if (what == "forge and go") {
        return ForgeAndGo();
    } else if (what == "stop listening") {
        return StopListening();
    } else if (what == "be held once done") {
        return BeHeldOnceDone();
    } else if (what == "answer and be killed" || what == "answer and go" || what == "answer, be killed and flood") {
        return AnswerAndLeaveAChild(what != "answer and go", what == "answer, be killed and flood");
    } else if (what == "answer, flood and leave a child") {
        return AnswerFloodAndLeaveAChild();
    } else if (what == "note the runtime folder and wait") {
        if (!NoteTheRuntimeFolder(report))
            return 3;
    } else if (what == "hold the work") {
        return HoldTheWork(report);
    } else if (what == "stick the runtime folder") {
        return StickTheRuntimeFolder(report);
    } else if (what == "end with 126") {
        return 126;
    } else if (what == "send half a frame") {
        const unsigned char halfAFrame[] = {0x04, 0x00};
        if (::write(Channel, halfAFrame, sizeof halfAFrame) != sizeof halfAFrame)
            return 3;
    } else if (what == "flood") {
        return Flood();
    } else if (what == "claim success and go") {
        ::write(STDERR_FILENO, ClaimedSuccess, std::strlen(ClaimedSuccess));
        return 255;
    } else {
        return LookAround(report);
    }
    for (;;)
        ::pause();
}

#include "uninstaller/root/RemovedOnSignal.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The signals whose default ends the process and that a handler may catch, but for the
// real-time ones (EndsProcess). SIGKILL cannot be caught; the stop signals do not end the
// process.
const int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSYS};
// The folder is root's alone: only root's user's part puts anything in it, a few levels deep.
constexpr int DeepestLevel = 16;

// What the handler works with, set before it is installed and left alone while it may run.
volatile sig_atomic_t armed = 0;
pid_t owner = -1;
int parentFolder = -1;
int ownFolder = -1;
char folderName[NAME_MAX + 1];
char failedLine[4096 + 128];
size_t failedLength = 0;
unsigned int ownDeviceMajor = 0;
unsigned int ownDeviceMinor = 0;
// What each signal did before, by its number.
struct sigaction before[NSIG];

struct DirectoryEntry
{
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Whether the signal's default ends the process: the real-time signals' does too (those the
// C library keeps for its threads lie below SIGRTMIN and are not ours to catch).
bool EndsProcess(int signal)
{
    if (signal >= SIGRTMIN && signal <= SIGRTMAX)
        return true;
    return std::find(std::begin(EndingSignals), std::end(EndingSignals), signal) != std::end(EndingSignals);
}

bool IsDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether the entry name of the open folder is a folder on the runtime folder's own file
// system: another mounted on it, or one of another device, is not entered.
bool IsOwnFileSystemsFolder(int folder, const char* name)
{
    struct statx status = {};
    if (::syscall(SYS_statx, folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0)
        return false;
    return S_ISDIR(status.stx_mode) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0
           && status.stx_dev_major == ownDeviceMajor && status.stx_dev_minor == ownDeviceMinor;
}

// Removes everything in the open folder, passes over it until one removes nothing more
// (entries removed while the folder is read may be passed over once).
void EmptyNow(int folder, int level)
{
    alignas(DirectoryEntry) char entries[2048];
    bool removed = true;
    while (removed) {
        removed = false;
        if (::lseek(folder, 0, SEEK_SET) != 0)
            return;
        long size = 0;
        while ((size = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
            for (long at = 0; at < size;) {
                const DirectoryEntry* entry = reinterpret_cast<const DirectoryEntry*>(entries + at);
                at += entry->length;
                if (IsDots(entry->name))
                    continue;
                if (::unlinkat(folder, entry->name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR || level >= DeepestLevel || !IsOwnFileSystemsFolder(folder, entry->name))
                    continue;
                const int below = ::openat(folder, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (below >= 0) {
                    EmptyNow(below, level + 1);
                    ::close(below);
                }
                removed = ::unlinkat(folder, entry->name, AT_REMOVEDIR) == 0 || removed;
            }
        }
    }
}

// Whether the name in the parent still leads to the folder made.
bool StillTheFolder()
{
    struct stat made = {};
    struct stat named = {};
    return ::fstat(ownFolder, &made) == 0 && ::fstatat(parentFolder, folderName, &named, AT_SYMLINK_NOFOLLOW) == 0
           && made.st_dev == named.st_dev && made.st_ino == named.st_ino;
}

void RemoveNow()
{
    const int listing = ::openat(ownFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
        EmptyNow(listing, 0);
        ::close(listing);
    }
    const bool gone = StillTheFolder() ? ::unlinkat(parentFolder, folderName, AT_REMOVEDIR) == 0 : errno == ENOENT;
    if (!gone)
        (void)!::write(STDERR_FILENO, failedLine, failedLength);
}

void OnSignal(int signal)
{
    const int savedError = errno;
    // A child forked to start the user's part has the handler until it starts it: the folder
    // is the root part's to remove.
    if (armed && ::getpid() == owner) {
        armed = 0;
        RemoveNow();
    }
    // The handler was reset when it was entered: once it returns, the signal (held until then)
    // ends the process as it would have.
    ::raise(signal);
    errno = savedError;
}

} // namespace

namespace RemovedOnSignal {

void Arm(int parent, int folder, const std::string& name, const std::string& shownPath)
{
    Disarm();
    if (name.size() > NAME_MAX)
        return;
    std::memcpy(folderName, name.c_str(), name.size() + 1);
    const std::string line = "brevane-uninstall: its runtime folder " + shownPath.substr(0, 4096)
                             + " could not be removed whole.\n";
    std::memcpy(failedLine, line.data(), line.size());
    failedLength = line.size();
    struct statx status = {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_TYPE, &status) != 0)
        return;
    ownDeviceMajor = status.stx_dev_major;
    ownDeviceMinor = status.stx_dev_minor;
    parentFolder = parent;
    ownFolder = folder;
    owner = ::getpid();
    armed = 1;
    struct sigaction handler = {};
    handler.sa_handler = OnSignal;
    handler.sa_flags = SA_RESETHAND;
    ::sigfillset(&handler.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (EndsProcess(signal))
            ::sigaction(signal, &handler, &before[signal]);
    }
}

void Disarm()
{
    if (!armed)
        return;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (EndsProcess(signal))
            ::sigaction(signal, &before[signal], nullptr);
    }
    armed = 0;
}

} // namespace RemovedOnSignal

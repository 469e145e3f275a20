#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "uninstaller/root/InheritedDescriptors.h"
#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/files/SealedMemoryFile.h"
#include "uninstaller/files/SystemCalls.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

// Whether work holds, run in a child process of its own: it may close this process's
// descriptors, take a system call away or change its mounts, and nothing of it stays.
bool HoldsInAChild(const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// What a child that starts the user's part inherited goes, but the descriptors it keeps,
// whether close_range() works or is refused (a container's filter): each is closed in turn
// then, also one above the limit on open files that was lowered after it was opened.
TEST(SystemCallsMissing, EveryInheritedDescriptorGoesWithoutCloseRange)
{
    for (const bool closeRange : {true, false}) {
        SCOPED_TRACE(closeRange ? "close_range works" : "close_range is refused");

        const bool closed = HoldsInAChild([closeRange] {
            if (!closeRange) {
                SystemCalls::CloseRange = [](unsigned int, unsigned int, int) {
                    errno = ENOSYS;
                    return -1;
                };
            }
            const int file = ::open("/dev/null", O_RDONLY);
            rlimit limit = {};
            if (file < 0 || ::dup2(file, 5) != 5 || ::dup2(file, 7) != 7 || ::dup2(file, 40) != 40
                || ::dup2(file, 900) != 900
                || ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
            limit.rlim_cur = 64;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
            return InheritedDescriptors::CloseAllFrom(4, {40, 7}) && IsOpen(2) && IsOpen(7) && IsOpen(40) && !IsOpen(5)
                   && !IsOpen(900);
        });

        EXPECT_TRUE(closed);
    }
}

// Each part of the uninstaller runs from a copy of its program in a sealed memory file: the
// copy holds every byte of the program, whether the kernel copies it (sendfile) or a file
// system that cannot hand its pages on so has it read and written, a program larger than one
// read included, and nothing may change it, nor does any program it starts inherit it.
TEST(SystemCallsMissing, AProgramIsCopiedWholeIntoMemoryWithoutSendfile)
{
    QByteArray large(200 * 1024 + 7, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 251);
    for (const bool sendfile : {true, false}) {
        for (const QByteArray& program : {QByteArray("#!small"), large}) {
            SCOPED_TRACE(std::string(sendfile ? "sendfile works" : "sendfile is refused") + ", "
                         + std::to_string(program.size()) + " bytes");
            TempFolder folder;
            const QByteArray path = QFile::encodeName(folder.writeFile("program", program));

            const bool copied = HoldsInAChild([&] {
                if (!sendfile) {
                    SystemCalls::Sendfile = [](int, int, off_t*, size_t) -> ssize_t {
                        errno = EINVAL;
                        return -1;
                    };
                }
                const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                const int copy = file < 0 ? -1 : SealedMemoryFile::CopyOfProgram(file, "program");
                if (copy < 0)
                    return false;
                QByteArray bytes(program.size() + 1, '\0');
                const ssize_t read = ::pread(copy, bytes.data(), static_cast<size_t>(bytes.size()), 0);
                const int seals = ::fcntl(copy, F_GET_SEALS);
                const char change = 'x';
                return read == program.size() && bytes.left(program.size()) == program && seals >= 0
                       && (seals & SealedMemoryFile::Seals) == SealedMemoryFile::Seals
                       && ::pwrite(copy, &change, 1, 0) < 0 && ::ftruncate(copy, 1) != 0
                       && (::fcntl(copy, F_GETFD) & FD_CLOEXEC) != 0;
            });

            EXPECT_TRUE(copied);
        }
    }
}

// A folder bound onto another of the same device, as a user's photos may be bound into the
// program folder: the file systems differ by their mounts alone. They are told apart whether
// statx() tells mount ids or not (a kernel before 5.8); where nothing tells them, no place is
// the same as another, and the reason says so. /proc is hidden under an empty file system, not
// unmounted: in a container whose /proc was mounted over the machine's, unmounting it showed
// the one below, and the mount ids were told after all.
TEST(SystemCallsMissing, ABoundFolderIsToldApartWithoutMountIdsInStatx)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to bind a folder";
    struct Case
    {
        const char* name;
        bool mountIdsInStatx;
        bool proc;
        bool told;
    };
    const Case cases[] = {
        {"mount ids in statx", true, true, true},
        {"no mount ids in statx", false, true, true},
        {"no mount ids anywhere", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath("photos") && QDir(folder.path()).mkpath("program/Pictures"));

        const bool held = HoldsInAChild([&c, &folder] {
            const QByteArray program = QFile::encodeName(folder.filePath("program"));
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount(QFile::encodeName(folder.filePath("photos")).constData(), program + "/Pictures", nullptr,
                           MS_BIND, nullptr)
                       != 0
                || (!c.proc && ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0))
                return false;
            if (!c.mountIdsInStatx) {
                SystemCalls::Statx = [](int folder, const char* path, int flags, unsigned int mask, struct statx* status) {
                    const int result = ::statx(folder, path, flags, mask, status);
                    status->stx_mask &= ~STATX_MNT_ID;
                    return result;
                };
            }
            const FolderHandle handle = FolderHandle::Open(program.toStdString());
            const FolderHandle::FileSystem own = handle.FileSystemOf(std::string());
            const QString bound = TrustedWay::MountFault(handle.FileSystemOf("Pictures"), own);
            if (!c.told)
                return !own.known && bound == QStringLiteral("it cannot be told whether another file system is mounted there");
            return own.known && own.IsSame(FolderHandle::Open(program.toStdString()).FileSystemOf(std::string()))
                   && bound == QStringLiteral("another file system is mounted there");
        });

        EXPECT_TRUE(held);
    }
}

} // namespace

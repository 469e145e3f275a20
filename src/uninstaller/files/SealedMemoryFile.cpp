#include "uninstaller/files/SealedMemoryFile.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/files/FileBytes.h"
#include "uninstaller/files/SystemCalls.h"

namespace {

// Kernels since 6.3 may make a memory file that cannot be started unless it is asked for;
// older ones refuse the flag they do not know (EINVAL), and start any memory file.
#ifndef MFD_EXEC
constexpr unsigned int MFD_EXEC = 0x0010U;
#endif

// Copies the file open on from, size bytes long, into to: by the kernel where it can (the
// bytes never pass through the process), else read and written where a file system cannot
// hand its pages on so. False (errno set) when it cannot, or when the file is not of that size
// (it changed since it was looked at).
bool CopyWhole(int from, int to, off_t size)
{
    char buffer[64 * 1024];
    bool byTheKernel = true;
    off_t copied = 0;
    while (copied < size) {
        const size_t wanted = static_cast<size_t>(size - copied);
        ssize_t moved = 0;
        if (byTheKernel) {
            moved = SystemCalls::Sendfile(to, from, &copied, wanted);
            if (moved < 0 && copied == 0 && (errno == EINVAL || errno == ENOSYS)) {
                byTheKernel = false;
                continue;
            }
        } else {
            moved = ::pread(from, buffer, std::min(sizeof buffer, wanted), copied);
            if (moved > 0 && !FileBytes::WriteAll(to, QByteArray::fromRawData(buffer, static_cast<int>(moved))))
                return false;
            if (moved > 0)
                copied += moved;
        }
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return false;
        if (moved == 0)
            break;
    }
    char past = 0;
    if (copied != size || ::pread(from, &past, 1, copied) != 0) {
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

namespace SealedMemoryFile {

bool Seal(int fd)
{
    return ::fcntl(fd, F_ADD_SEALS, Seals) == 0;
}

int CopyOfProgram(int program, const char* name)
{
    struct stat status = {};
    if (::fstat(program, &status) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    if (!CopyWhole(program, fd, status.st_size) || !Seal(fd)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace SealedMemoryFile

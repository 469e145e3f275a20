/*
 * Reads a process's stat line afresh on each call into the caller's buffer, which the returned
 * pointer points into.
 */
#include "uninstaller/root/ProcessStat.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ProcessStat {

const char* FieldsAfterName(pid_t pid, char* buffer, std::size_t size)
{
    // With size 0, size - 1 below would wrap to a huge count.
    if (size == 0)
        return nullptr;
    char path[64];
    if (pid == 0)
        std::snprintf(path, sizeof path, "/proc/self/stat");
    else
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const ssize_t count = ::read(fd, buffer, size - 1);
    ::close(fd);
    if (count <= 0)
        return nullptr;
    // Fits even after a full read: size 64 reads at most 63 bytes.
    buffer[count] = '\0';
    return std::strrchr(buffer, ')');
}

} // namespace ProcessStat

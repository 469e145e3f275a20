/*
 * Closes the gaps between the kept descriptors with one range call each; when such a call fails,
 * it starts over and closes number by number, up to the table size read from /proc. The kept list
 * may come in any order, as each pass picks the lowest kept number not yet passed. Buffers stay on
 * the stack, so this can run between fork and exec.
 */
#include "uninstaller/root/InheritedDescriptors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "uninstaller/files/SystemCalls.h"

namespace {

// The number of descriptor slots this process's table has (FDSize in /proc/self/status);
// -1 when it cannot be told. Reads into a buffer of its own: nothing is allocated.
long DescriptorTableSize()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[8192];
    size_t size = 0;
    ssize_t count = 0;
    while (size < sizeof text - 1 && (count = ::read(fd, text + size, sizeof text - 1 - size)) != 0) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        size += static_cast<size_t>(count);
    }
    ::close(fd);
    text[size] = '\0';
    // The leading newline ties the match to the start of a line.
    const char* field = std::strstr(text, "\nFDSize:");
    if (!field)
        return -1;
    field += std::strlen("\nFDSize:");
    while (*field == ' ' || *field == '\t')
        ++field;
    long slots = 0;
    bool digits = false;
    for (; *field >= '0' && *field <= '9'; ++field) {
        slots = slots * 10 + (*field - '0');
        digits = true;
    }
    return digits ? slots : -1;
}

} // namespace

namespace InheritedDescriptors {

bool CloseAllFrom(int first, std::initializer_list<int> kept)
{
    // The ranges between the kept descriptors, lowest first; nothing is allocated.
    bool closed = true;
    unsigned from = static_cast<unsigned>(first);
    for (;;) {
        // Negative entries are skipped. With first 4 and kept {10, -1, 11}, the passes close 4 to
        // 9, nothing between 10 and 11, then 12 upwards.
        int next = -1;
        for (const int fd : kept) {
            if (fd >= 0 && static_cast<unsigned>(fd) >= from && (next < 0 || fd < next))
                next = fd;
        }
        const unsigned to = next < 0 ? ~0U : static_cast<unsigned>(next);
        if (to > from)
            closed = closed && SystemCalls::CloseRange(from, to - 1, 0) == 0;
        if (next < 0)
            break;
        from = to + 1;
    }
    if (closed)
        return true;
    const long slots = DescriptorTableSize();
    if (slots < 0)
        return false;
    // Ranges closed before the failure are walked again; close() merely fails on those numbers,
    // and its result is ignored.
    for (long fd = first; fd < slots; ++fd) {
        bool keep = false;
        for (const int kept_fd : kept)
            keep = keep || fd == kept_fd;
        if (!keep)
            ::close(static_cast<int>(fd));
    }
    return true;
}

} // namespace InheritedDescriptors

/*
 * Loops over write(), moving on by what each call took; an empty array succeeds without a call,
 * and a failure may leave part written.
 */
#include "uninstaller/files/FileBytes.h"

#include <cerrno>
#include <unistd.h>

namespace FileBytes {

bool WriteAll(int fd, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

} // namespace FileBytes

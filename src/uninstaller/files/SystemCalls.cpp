/*
 * Sets each replaceable pointer to its default before use: the C library's function, or for
 * pidfd_open a local wrapper.
 */
#include "uninstaller/files/SystemCalls.h"

#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int OpenPidfd(pid_t process, unsigned int flags)
{
    // Going through syscall() needs no library wrapper; failure still gives -1 with errno set, as
    // with the other three.
    return static_cast<int>(::syscall(SYS_pidfd_open, process, flags));
}

} // namespace

namespace SystemCalls {

int (*CloseRange)(unsigned int first, unsigned int last, int flags) = ::close_range;
int (*Statx)(int folder, const char* path, int flags, unsigned int mask, struct statx* status) = ::statx;
int (*PidfdOpen)(pid_t process, unsigned int flags) = OpenPidfd;
ssize_t (*Sendfile)(int to, int from, off_t* offset, size_t count) = ::sendfile;

} // namespace SystemCalls

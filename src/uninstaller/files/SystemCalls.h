#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// The system calls the uninstaller cannot count on everywhere: a kernel before 5.8 keeps no
// mount ids in statx(), a container's filter may refuse close_range() or pidfd_open(), and a
// file system may not hand its pages to sendfile().
// They are reached through these pointers, so that a test can take one away and show what
// is done without it; nothing else ever changes them.
namespace SystemCalls {

extern int (*CloseRange)(unsigned int first, unsigned int last, int flags);
extern int (*Statx)(int folder, const char* path, int flags, unsigned int mask, struct statx* status);
extern int (*PidfdOpen)(pid_t process, unsigned int flags);
extern ssize_t (*Sendfile)(int to, int from, off_t* offset, size_t count);

} // namespace SystemCalls

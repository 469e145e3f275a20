#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller/root/InheritedDescriptors.h"
#include "uninstaller/shared/SystemCalls.h"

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

// What a child that starts the user's part inherited goes, but the descriptor it keeps,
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
            if (file < 0 || ::dup2(file, 5) != 5 || ::dup2(file, 40) != 40 || ::dup2(file, 900) != 900
                || ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
            limit.rlim_cur = 64;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
            return InheritedDescriptors::CloseAllFrom(4, 40) && IsOpen(2) && IsOpen(40) && !IsOpen(5) && !IsOpen(900);
        });

        EXPECT_TRUE(closed);
    }
}

} // namespace

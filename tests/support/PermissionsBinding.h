#pragma once

#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Runs `check` on a thread of its own that may not pass over file permissions, even as the
// superuser: it gives up the capabilities that let root write into a read-only folder or
// over a write-protected file, so such a write fails with EACCES as it does for a user.
// Tests of read-only places run this way, or they would prove nothing where the suite runs
// as root. The thread drops them from every set, since access() judges root by what it
// could regain; capabilities belong to each thread, so the rest of the test keeps its own.
// For a user, who holds none, nothing changes. Returns false, without running `check`,
// when the system refuses the change.
inline bool RunWithPermissionsBinding(const std::function<void()>& check)
{
    bool dropped = false;
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct sets[2]{};
        if (syscall(SYS_capget, &header, sets) != 0)
            return;
        for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            const __u32 bit = 1u << (capability % 32);
            sets[capability / 32].effective &= ~bit;
            sets[capability / 32].permitted &= ~bit;
            sets[capability / 32].inheritable &= ~bit;
        }
        dropped = syscall(SYS_capset, &header, sets) == 0;
        if (dropped)
            check();
    });
    thread.join();
    return dropped;
}

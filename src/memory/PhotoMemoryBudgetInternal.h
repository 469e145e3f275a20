#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "memory/PhotoMemoryBudget.h"

namespace PhotoMemoryBudgetInternal {

// What the control groups' limits leave the process, from its /proc/self/cgroup lines and
// the folder the groups are mounted on: the least of each limit less its use, at the
// process's group and every group above it, for the version 2 hierarchy and the version 1
// memory controller; the page cache a group can drop counts as free. The largest number
// where no limit is set.
std::uint64_t GroupAvailable(const QByteArray& processGroups, const QString& groupRoot);

// The process's own limits on its memory, in bytes, the largest number where none is set:
// on all it maps (RLIMIT_AS, `ulimit -v`) and on its private writable memory (RLIMIT_DATA).
struct ProcessLimits
{
    std::uint64_t addressSpace;
    std::uint64_t data;
};
ProcessLimits OwnLimits();

// What those limits leave the process, from its /proc/self/status: each limit less what
// the process has mapped of its kind already (VmSize, VmData), the lesser of the two and
// which limit that is. A
// limit is reached by what is mapped, used or not: a thread's stack or an arena of the C
// library's counts in full. The largest number where no limit is set; a limit whose use the
// status does not tell counts whole.
PhotoMemoryBudget::Availability LimitAvailable(const ProcessLimits& limits, const QByteArray& processStatus);

} // namespace PhotoMemoryBudgetInternal

#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace PhotoMemoryBudgetInternal {

// What the control groups' limits leave the process, from its /proc/self/cgroup lines and
// the folder the groups are mounted on: the least of each limit less its use, at the
// process's group and every group above it, for the version 2 hierarchy and the version 1
// memory controller; the page cache a group can drop counts as free. The largest number
// where no limit is set.
std::uint64_t GroupAvailable(const QByteArray& processGroups, const QString& groupRoot);

} // namespace PhotoMemoryBudgetInternal

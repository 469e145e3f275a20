#pragma once

#include <string>
#include <vector>

// The system's table of the file systems mounted in this process's view (/proc/self/mountinfo).
// It only says where to look: a place it names is judged on the folders opened on the way there,
// as every other place is.
namespace MountTable {

// The mount points the table names strictly below the folder (an absolute path as the system
// spells it, without "." or ".." and with no "/" at its end), each as an absolute path; none when
// the table cannot be read.
std::vector<std::string> PointsBelow(const std::string& folder);

} // namespace MountTable

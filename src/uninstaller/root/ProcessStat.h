#pragma once

#include <cstddef>
#include <sys/types.h>

// A process's state line in /proc (/proc/<pid>/stat), read into a caller's buffer: root reads
// it where allocating is not wanted, before its own start is done and while a part is ending.
namespace ProcessStat {

// Reads the line of process `pid` (0: this process) into `buffer` and returns where the fields
// after the program's name begin, at the blank before the state; nullptr when it cannot be read.
// The name, the second field, may hold anything, blanks and ')' included, so the fields are
// taken after its last ')'.
const char* FieldsAfterName(pid_t pid, char* buffer, std::size_t size);

} // namespace ProcessStat

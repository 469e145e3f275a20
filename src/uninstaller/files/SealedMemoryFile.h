#pragma once

#include <fcntl.h>

// Files in memory alone, which no folder holds and nobody can change once they are sealed. The
// uninstaller hands its root part the caller's environment in one, and each of its parts runs
// from a copy of its program in one: a file system on a file server or in user space (NFS,
// FUSE) keeps a removed file that a process still has open, under a name of its own in the
// folder it lay in, until it is closed, so a part running from its file in the program folder
// would keep that folder from going.
namespace SealedMemoryFile {

// What such a file is sealed with: nobody writes it, changes its size or its seals.
constexpr int Seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// Seals the memory file fd; false (errno set) when it cannot be.
bool Seal(int fd);

// A sealed copy of the program file open for reading on program, named name, closed on exec
// (fexecve starts it all the same) and private to this process until it is started; -1 (errno
// set) when it cannot be made or the file is no plain file. Nothing but what it copies is read
// from the environment or the disk: the root part's start makes it before anything else.
int CopyOfProgram(int program, const char* name);

} // namespace SealedMemoryFile

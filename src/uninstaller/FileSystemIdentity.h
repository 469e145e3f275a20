#pragma once

#include <sys/types.h>
#include <vector>

// While it lives, the calling thread opens, creates and renames files with the rights of
// another user: the file-system user and group ids switch to that user's and the
// supplementary groups to the user's group alone. Root gives up every right over files
// that way (the kernel drops the file capabilities with a non-zero file-system id), so a
// link that the user swapped in can lead only where the user could write anyway. The
// destructor switches back.
//
// All three are the calling thread's alone: the kernel keeps them per thread, and the
// supplementary groups are changed by the system call itself, not by the C library's
// setgroups(), which changes them for every thread of the process.
//
// Only root can switch; for any other process, or for the user root itself, nothing
// changes: it already works with its own rights.
class FileSystemIdentity
{
public:
    FileSystemIdentity(uid_t user, gid_t group);
    ~FileSystemIdentity();
    FileSystemIdentity(const FileSystemIdentity&) = delete;
    FileSystemIdentity& operator=(const FileSystemIdentity&) = delete;

    // Whether the switch took (or was not needed); on false nothing may be touched.
    bool Holds() const { return holds_; }

private:
    bool switched_ = false;
    bool holds_ = false;
    uid_t savedUser_ = 0;
    gid_t savedGroup_ = 0;
    std::vector<gid_t> savedGroups_;
};

#include "uninstaller/FileSystemIdentity.h"

#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// setfsuid() answers the id before the call and never an error: a switch took when the
// next call answers the new id.
bool SwitchUser(uid_t user)
{
    ::setfsuid(user);
    return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == user;
}

bool SwitchGroup(gid_t group)
{
    ::setfsgid(group);
    return static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) == group;
}

// The calling thread's supplementary groups alone (see the class's comment).
bool SetThreadGroups(size_t count, const gid_t* groups)
{
    return ::syscall(SYS_setgroups, count, groups) == 0;
}

} // namespace

FileSystemIdentity::FileSystemIdentity(uid_t user, gid_t group)
{
    if (::geteuid() != 0 || user == 0) {
        holds_ = true;
        return;
    }
    const int groupCount = ::getgroups(0, nullptr);
    if (groupCount < 0)
        return;
    savedGroups_.resize(static_cast<size_t>(groupCount));
    if (::getgroups(groupCount, savedGroups_.data()) != groupCount)
        return;
    savedUser_ = ::geteuid();
    savedGroup_ = ::getegid();
    switched_ = true;
    // Groups first: once the user id is switched, root could no longer change them.
    holds_ = SetThreadGroups(1, &group) && SwitchGroup(group) && SwitchUser(user);
}

FileSystemIdentity::~FileSystemIdentity()
{
    if (!switched_)
        return;
    SwitchUser(savedUser_);
    SwitchGroup(savedGroup_);
    SetThreadGroups(savedGroups_.size(), savedGroups_.data());
}

#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Whether anyone but its owner may write a file or folder: the one rule every judge of the
// uninstaller's places follows. The world's write bit always counts. The group's write bit
// counts too, unless the group is the owner's own private group, as systems with user-private
// groups and a umask of 002 give every folder a user makes: the owner's primary group, named
// as the owner, that nobody else belongs to (no other user names it as a member, none has it
// as primary group, none has the owner's name, by which the group names its members). Such a group lets nobody in but the owner, so its write bit lets nobody
// else write.
//
// The user and group databases are asked through the system's name service; what could make
// a group look private when it is not is taken as doubt, and doubt counts as others writing:
// a database whose entries cannot all be listed (a directory service may hold a member the
// local files do not; nsswitch.conf is read as the C library reads it, with the database of
// the groups a login is given), a second group entry with the same number, a folder with an access
// control list (the group's bits are then its mask, and a named user or group may write).
namespace WriteAccess {

struct User
{
    std::string name;
    uid_t user = 0;
    gid_t group = 0;
};

struct Group
{
    std::string name;
    gid_t group = 0;
    std::vector<std::string> members;
};

// The user and group databases as listed, and whether the listing holds every entry.
struct Accounts
{
    bool complete = false;
    std::vector<User> users;
    std::vector<Group> groups;
};

// Whether the name service configuration (nsswitch.conf's text) has the users, the groups and
// the groups a login is given looked up only in sources that list every entry: the local files
// and the system's own service users.
bool ListsEveryMembership(const std::string& configuration);

// The databases of this system, as its name service answers.
Accounts OfThisSystem();

// Whether the group is the owner's private group in these databases.
bool IsPrivateGroup(gid_t group, uid_t owner, const Accounts& accounts);

// Whether what the descriptor is open on holds an access control list beyond its mode; true
// when that cannot be told (the list may name someone who may write).
bool HasAccessList(int descriptor);

// Whether someone besides the owner may write what the descriptor is open on (opened with
// O_PATH or otherwise), whose status is given.
bool OthersMayWrite(int descriptor, const struct stat& status);

} // namespace WriteAccess

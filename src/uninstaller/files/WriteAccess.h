#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Whether anyone but its owner may write a file or folder: the one rule every judge of the
// uninstaller's places follows, and the install's judge of where root writes
// (brevane-judge-way) with it. It is judged from the side of the user who judges (the process's
// own user): root and that user are no others, as whatever they could change there they may
// change anyway. The world's write bit always counts. The group's write bit counts too,
// unless the group holds no user but the owner, root and the one judging: no other user names
// it as primary group, and it names no other member (by name, so another user of such a name
// would be one). So the owner's own private group, as systems with user-private groups and a
// umask of 002 give every folder a user makes, lets nobody else write, and neither does a
// group nobody is in, such as root's group or the staff group of a /usr/local that is 2775
// root:staff; and one that holds the user who installs there is his own to install into,
// while root, judging the same folder, finds that user among the others.
//
// The user and group databases are asked through the system's name service, and the shadow
// group file, which lets users join a group the group file shows empty; what could make
// a group look empty when it is not is taken as doubt, and doubt counts as others writing:
// a database whose entries cannot all be listed (a directory service may hold a member the
// local files do not; nsswitch.conf is read as the C library reads it, with the database of
// the groups a login is given), a group number no group entry names, a folder with an access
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

// Adds to the groups what the shadow group file (/etc/gshadow's text) lets join them: its
// administrators, who may add any user (themselves too) with gpasswd, its members, whom newgrp
// lets in though the group file names them not, and, where the group has a password, whoever
// knows it ("whoever knows its password", a name no user can have). False where a line cannot be
// read, which is doubt.
bool AddWhoMayJoin(const std::string& shadowGroups, std::vector<Group>& groups);

// Whether the name service configuration (nsswitch.conf's text) has the users, the groups, the
// groups a login is given and the shadow groups (whom newgrp lets join) looked up only in sources
// that list every entry: the local files and the system's own service users.
bool ListsEveryMembership(const std::string& configuration);

// The databases of this system, as its name service answers.
Accounts OfThisSystem();

// The names of the users besides the owner, root and the user judging (judge) that the group
// holds in these databases: its members and those whose primary group it is. Empty when it
// holds none; false when that cannot be told (the databases may not list every entry, or no
// entry names the group).
bool OthersInGroup(gid_t group, uid_t owner, uid_t judge, const Accounts& accounts, std::vector<std::string>& others);

// Whether an access control list beyond its mode lies on what the descriptor is open on (on
// with O_PATH or otherwise); true when that cannot be told.
bool HasAccessList(int descriptor);

// The databases needed to judge a place of this status: this system's where its group's write
// bit decides, none otherwise (listing them takes a while).
Accounts AccountsToJudge(const struct stat& status, bool accessList);

// Who besides its owner, root and the user judging (judge) may write a place of this status, in
// words: "everyone", "the group staff, which holds lena and piet", ...; empty when nobody may.
std::string OthersWho(const struct stat& status, bool accessList, const Accounts& accounts, uid_t judge);

// The same for what the descriptor is open on (opened with O_PATH or otherwise), whose status
// is given, judged on this system's databases by this process's user.
std::string OthersWho(int descriptor, const struct stat& status);

} // namespace WriteAccess

#include "uninstaller/files/WriteAccess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char* const NameServiceConfiguration = "/etc/nsswitch.conf";
const char* const ShadowGroups = "/etc/gshadow";

// The sources that answer every entry when asked for all of them: a directory service
// (LDAP, SSSD, NIS) may answer only those asked by name, and its members would go unseen.
bool ListsEverything(const std::string& source)
{
    return source == "files" || source == "systemd";
}

bool IsBlank(char character)
{
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

// A line's database and the text of its sources, as the C library reads them: blanks may lead,
// the name ends at a blank or a colon, and blanks and colons may follow it ("group:sss" and
// "group sss" are lines for group). False for a line that names no database.
bool SplitLine(const std::string& line, std::string& database, std::string& listed)
{
    size_t at = 0;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const size_t name = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != ':')
        ++at;
    if (at == name || at == line.size())
        return false;
    database = line.substr(name, at - name);
    while (at < line.size() && (IsBlank(line[at]) || line[at] == ':'))
        ++at;
    listed = line.substr(at);
    return true;
}

// Whether every source a line's text names lists every entry. A source's name ends at a blank
// or at the "[" of an action ("[NOTFOUND=return]", which names no source); an action left open
// is doubt, as what follows it cannot be told.
bool EverySourceListsEverything(const std::string& listed)
{
    size_t at = 0;
    while (at < listed.size()) {
        if (IsBlank(listed[at])) {
            ++at;
        } else if (listed[at] == '[') {
            at = listed.find(']', at);
            if (at == std::string::npos)
                return false;
            ++at;
        } else {
            const size_t name = at;
            while (at < listed.size() && !IsBlank(listed[at]) && listed[at] != '[')
                ++at;
            if (!ListsEverything(listed.substr(name, at - name)))
                return false;
        }
    }
    return true;
}

// The text of a file of the system's; "" when there is none. False when it is there but cannot
// be read.
bool ReadSystemFile(const char* path, std::string& text)
{
    text.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return got == 0;
}

std::vector<WriteAccess::User> ListedUsers()
{
    std::vector<WriteAccess::User> users;
    ::setpwent();
    while (const passwd* entry = ::getpwent())
        users.push_back({entry->pw_name, entry->pw_uid, entry->pw_gid});
    ::endpwent();
    return users;
}

std::vector<std::string> CommaSeparated(const std::string& text)
{
    std::vector<std::string> names;
    std::istringstream listed(text);
    std::string name;
    while (std::getline(listed, name, ','))
        if (!name.empty())
            names.push_back(name);
    return names;
}

std::vector<WriteAccess::Group> ListedGroups()
{
    std::vector<WriteAccess::Group> groups;
    ::setgrent();
    while (const group* entry = ::getgrent()) {
        WriteAccess::Group listed{entry->gr_name, entry->gr_gid, {}};
        for (char* const* member = entry->gr_mem; member && *member; ++member)
            listed.members.emplace_back(*member);
        groups.push_back(std::move(listed));
    }
    ::endgrent();
    return groups;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names)
{
    std::string listed;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            listed += i + 1 == names.size() ? " and " : ", ";
        listed += names[i];
    }
    return listed;
}

} // namespace

namespace WriteAccess {

bool ListsEveryMembership(const std::string& configuration)
{
    // With no line for it, a database is looked up in the local files, and the groups a login
    // is given in the group database's sources.
    // newgrp asks the shadow group database whom else to let into a group, and only its local
    // file is read here.
    std::map<std::string, std::string> sources;
    std::istringstream lines(configuration);
    std::string line;
    while (std::getline(lines, line)) {
        std::string database;
        std::string listed;
        // The C library takes a database's last line.
        if (SplitLine(line.substr(0, line.find('#')), database, listed))
            sources[database] = listed;
    }
    for (const char* database : {"passwd", "group", "initgroups", "gshadow"}) {
        const auto found = sources.find(database);
        if (found != sources.end() && !EverySourceListsEverything(found->second))
            return false;
    }
    return true;
}

bool AddWhoMayJoin(const std::string& shadowGroups, std::vector<Group>& groups)
{
    std::istringstream lines(shadowGroups);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // name:password:administrators:members
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, ':'))
            fields.push_back(field);
        if (line.back() == ':')
            fields.emplace_back();
        if (fields.size() != 4)
            return false;
        std::vector<std::string> joiners = CommaSeparated(fields[2]);
        for (const std::string& member : CommaSeparated(fields[3]))
            joiners.push_back(member);
        // A password starting with "!" or "*" is locked, and an empty one lets no one in.
        if (!fields[1].empty() && fields[1][0] != '!' && fields[1][0] != '*')
            joiners.emplace_back("whoever knows its password");
        for (Group& group : groups) {
            if (group.name == fields[0])
                group.members.insert(group.members.end(), joiners.begin(), joiners.end());
        }
    }
    return true;
}

Accounts OfThisSystem()
{
    Accounts accounts;
    std::string configuration;
    accounts.complete = ReadSystemFile(NameServiceConfiguration, configuration) && ListsEveryMembership(configuration);
    if (!accounts.complete)
        return accounts;
    accounts.users = ListedUsers();
    accounts.groups = ListedGroups();
    // Only root may read it; another user's judgement cannot see whom it lets join, as that
    // user's newgrp can (it is set-user-ID root).
    std::string shadowGroups;
    if (ReadSystemFile(ShadowGroups, shadowGroups))
        accounts.complete = AddWhoMayJoin(shadowGroups, accounts.groups);
    else
        accounts.complete = errno == EACCES && ::geteuid() != 0;
    return accounts;
}

bool OthersInGroup(gid_t group, uid_t owner, uid_t judge, const Accounts& accounts, std::vector<std::string>& others)
{
    others.clear();
    if (!accounts.complete)
        return false;
    // Root may write anything, whoever the group holds.
    const auto isTrusted = [&](uid_t user) { return user == owner || user == judge || user == 0; };
    // A group names its members by name: a member's name stands for every user of that name.
    const auto isOwnersName = [&](const std::string& name) {
        bool owners = false;
        for (const User& user : accounts.users) {
            if (user.name == name && !isTrusted(user.user))
                return false;
            owners = owners || user.name == name;
        }
        return owners;
    };
    bool found = false;
    for (const Group& listed : accounts.groups) {
        if (listed.group != group)
            continue;
        found = true;
        for (const std::string& member : listed.members) {
            if (!isOwnersName(member))
                others.push_back(member);
        }
    }
    for (const User& user : accounts.users) {
        if (user.group == group && !isTrusted(user.user))
            others.push_back(user.name);
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    return found;
}

bool HasAccessList(int descriptor)
{
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
}

Accounts AccountsToJudge(const struct stat& status, bool accessList)
{
    const bool groupDecides = (status.st_mode & S_IWGRP) != 0 && (status.st_mode & S_IWOTH) == 0 && !accessList;
    return groupDecides ? OfThisSystem() : Accounts();
}

std::string OthersWho(const struct stat& status, bool accessList, const Accounts& accounts, uid_t judge)
{
    if ((status.st_mode & S_IWOTH) != 0)
        return "everyone";
    // With an access control list, the group's bits are its mask: without the write bit, none
    // of the users and groups it names may write.
    if ((status.st_mode & S_IWGRP) == 0)
        return std::string();
    if (accessList)
        return "whoever its access control list names";
    const std::string number = std::to_string(status.st_gid);
    if (!accounts.complete)
        return "the group " + number + ", whose members this system cannot list in full (" + NameServiceConfiguration
               + " names a source that may not list them all)";
    std::vector<std::string> others;
    if (!OthersInGroup(status.st_gid, status.st_uid, judge, accounts, others))
        return "the group " + number + ", which no group entry names";
    if (others.empty())
        return std::string();
    const auto named = std::find_if(accounts.groups.begin(), accounts.groups.end(),
                                    [&](const Group& listed) { return listed.group == status.st_gid; });
    return "the group " + named->name + ", which holds " + Listed(others);
}

std::string OthersWho(int descriptor, const struct stat& status)
{
    const bool accessList = HasAccessList(descriptor);
    return OthersWho(status, accessList, AccountsToJudge(status, accessList), ::geteuid());
}

} // namespace WriteAccess

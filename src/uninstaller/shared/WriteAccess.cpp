#include "uninstaller/shared/WriteAccess.h"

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

// The configuration's text; "" when there is none, which the C library takes as the local
// files. False when it is there but cannot be read.
bool ReadConfiguration(std::string& text)
{
    text.clear();
    const int fd = ::open(NameServiceConfiguration, O_RDONLY | O_CLOEXEC);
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

} // namespace

namespace WriteAccess {

bool HasAccessList(int descriptor)
{
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
}

bool ListsEveryMembership(const std::string& configuration)
{
    // With no line for it, a database is looked up in the local files, and the groups a login
    // is given in the group database's sources.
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
    for (const char* database : {"passwd", "group", "initgroups"}) {
        const auto found = sources.find(database);
        if (found != sources.end() && !EverySourceListsEverything(found->second))
            return false;
    }
    return true;
}

Accounts OfThisSystem()
{
    Accounts accounts;
    std::string configuration;
    accounts.complete = ReadConfiguration(configuration) && ListsEveryMembership(configuration);
    if (!accounts.complete)
        return accounts;
    accounts.users = ListedUsers();
    accounts.groups = ListedGroups();
    return accounts;
}

bool IsPrivateGroup(gid_t group, uid_t owner, const Accounts& accounts)
{
    if (!accounts.complete)
        return false;
    const auto ownerEntry = std::find_if(accounts.users.begin(), accounts.users.end(),
                                         [&](const User& user) { return user.user == owner; });
    if (ownerEntry == accounts.users.end() || ownerEntry->group != group)
        return false;
    // A group names its members by name: another user of the owner's name would be one too.
    for (const User& user : accounts.users) {
        if ((user.group == group || user.name == ownerEntry->name) && user.user != owner)
            return false;
    }
    bool found = false;
    for (const Group& listed : accounts.groups) {
        if (listed.group != group)
            continue;
        found = true;
        if (listed.name != ownerEntry->name)
            return false;
        for (const std::string& member : listed.members) {
            if (member != ownerEntry->name)
                return false;
        }
    }
    return found;
}

bool OthersMayWrite(int descriptor, const struct stat& status)
{
    if ((status.st_mode & S_IWOTH) != 0)
        return true;
    if ((status.st_mode & S_IWGRP) == 0)
        return false;
    return HasAccessList(descriptor) || !IsPrivateGroup(status.st_gid, status.st_uid, OfThisSystem());
}

} // namespace WriteAccess

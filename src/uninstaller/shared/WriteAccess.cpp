#include "uninstaller/shared/WriteAccess.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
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

// Whether the object holds an access control list beyond its mode; true when that cannot be
// told (the list may name someone who may write).
bool HasAccessList(int descriptor)
{
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
}

} // namespace

namespace WriteAccess {

bool ListsEveryEntry(const std::string& configuration, const std::string& database)
{
    std::istringstream lines(configuration);
    std::string line;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != database + ":")
            continue;
        bool inAction = false;
        while (words >> word) {
            // "[NOTFOUND=return]" says what to do with an answer; it names no source.
            if (inAction || word.front() == '[') {
                inAction = word.back() != ']';
                continue;
            }
            if (!ListsEverything(word))
                return false;
        }
        return true;
    }
    return true;
}

Accounts OfThisSystem()
{
    Accounts accounts;
    std::string configuration;
    accounts.complete = ReadConfiguration(configuration) && ListsEveryEntry(configuration, "passwd")
                        && ListsEveryEntry(configuration, "group");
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
    for (const User& user : accounts.users) {
        if (user.group == group && user.user != owner)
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

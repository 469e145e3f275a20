#include "uninstaller/root/InvokingUser.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/keyctl.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "uninstaller/root/ProcessStat.h"

namespace {

// A user or group id as sudo and pkexec write one: decimal digits alone, and never the
// "no id" value.
bool ParseId(const char* text, unsigned long& id)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    id = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0' && id < static_cast<unsigned long>(static_cast<uid_t>(-1));
}

// A user without an entry in the user database gets the group of nobody, with no others.
constexpr gid_t NoGroup = 65534;

// The session's keyring stays with a process whatever its id, and every key in it is its
// possessor's to read: the user gets a new, empty one of its own instead of root's. Where
// the kernel keeps no keys, or refuses keyrings to this process (a container's filter),
// there is none to reach.
bool LeaveTheSessionsKeys()
{
    if (::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, nullptr) >= 0)
        return true;
    return ::syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0) < 0;
}

// The device of this process's controlling terminal, as the kernel tells it (tty_nr, the
// seventh field of /proc/self/stat); 0 when it has none.
dev_t ControllingTerminal()
{
    char text[4096];
    const char* afterName = ProcessStat::FieldsAfterName(0, text, sizeof text);
    unsigned long number = 0;
    if (!afterName || std::sscanf(afterName + 1, " %*c %*d %*d %*d %lu", &number) != 1)
        return 0;
    return makedev((number >> 8) & 0xfff, (number & 0xff) | ((number >> 12) & 0xfff00));
}

} // namespace

InvokingUser InvokingUser::Find(const char* sudoUser, const char* sudoGroup, const char* pkexecUser, long terminalOwner)
{
    InvokingUser found;
    unsigned long id = 0;
    unsigned long group = 0;
    if (ParseId(sudoUser, id)) {
        found.source = Source::Sudo;
        found.user = static_cast<uid_t>(id);
        if (ParseId(sudoGroup, group))
            found.group = static_cast<gid_t>(group);
        else
            found.group = static_cast<gid_t>(-1);
    } else if (ParseId(pkexecUser, id)) {
        found.source = Source::Pkexec;
        found.user = static_cast<uid_t>(id);
        found.group = static_cast<gid_t>(-1);
    } else if (terminalOwner >= 0) {
        found.source = Source::Terminal;
        found.user = static_cast<uid_t>(terminalOwner);
        found.group = static_cast<gid_t>(-1);
    }
    return found;
}

long InvokingUser::TerminalOwner()
{
    const dev_t terminal = ControllingTerminal();
    const pid_t session = ::getsid(0);
    if (terminal == 0 || session < 0)
        return -1;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status = {};
        // The device number alone names a terminal of any instance of the terminals' file
        // system, another container's or one a user mounted, each with a pts/0 of its own:
        // the kernel says whether this one is the session's (TIOCGSID answers only for the
        // caller's own controlling terminal). The master side of the session's terminal
        // answers too, but is another device.
        pid_t terminalsSession = -1;
        if (::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == terminal && ::isatty(fd)
            && ::ioctl(fd, TIOCGSID, &terminalsSession) == 0 && terminalsSession == session)
            return status.st_uid == 0 ? -1 : static_cast<long>(status.st_uid);
    }
    return -1;
}

void InvokingUser::LookUpGroups()
{
    const passwd* account = ::getpwuid(user);
    if (group == static_cast<gid_t>(-1))
        group = account ? account->pw_gid : NoGroup;
    groups.assign(1, group);
    if (!account)
        return;
    name = account->pw_name ? account->pw_name : "";
    home = account->pw_dir ? account->pw_dir : "";
    int count = 64;
    std::vector<gid_t> listed(static_cast<size_t>(count));
    if (::getgrouplist(account->pw_name, group, listed.data(), &count) < 0) {
        listed.resize(static_cast<size_t>(count));
        if (::getgrouplist(account->pw_name, group, listed.data(), &count) < 0)
            return;
    }
    listed.resize(static_cast<size_t>(count));
    groups = listed;
}

bool InvokingUser::Become() const
{
    // Groups first: once the user is set, they could no longer be changed.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
        return false;
    if (::getuid() != user || ::geteuid() != user || ::getgid() != group || ::getegid() != group)
        return false;
    // Wholly the user: root's rights cannot be taken back, nor root's keys read.
    return user == 0 || (::setuid(0) != 0 && ::seteuid(0) != 0 && LeaveTheSessionsKeys());
}

QString InvokingUser::Describe() const
{
    switch (source) {
    case Source::Sudo:
        return QStringLiteral("the user %1 (SUDO_UID)").arg(user);
    case Source::Pkexec:
        return QStringLiteral("the user %1 (PKEXEC_UID)").arg(user);
    case Source::Terminal:
        return QStringLiteral("the user %1 (the owner of the terminal)").arg(user);
    case Source::None:
        break;
    }
    return QStringLiteral("nobody known");
}

/*
 * Helpers for tests that run as root beside an ordinary user: they look that user up, hand files
 * over, start work under that user's ids, and make memory files and access lists. An Account
 * carries the two ids from one to another, and they keep no state between calls. Failures show in
 * the return value, so the calling test has to check it.
 */
#include "SandboxUser.h"

#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/xattr.h>
#include <unistd.h>

Account Nobody()
{
    const passwd* account = ::getpwnam("nobody");
    return account ? Account{account->pw_uid, account->pw_gid} : Account();
}

struct stat StatusOf(const QString& path)
{
    // Zeroed first, so a failed lstat leaves zeros, and a mode of 0 matches no file type.
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

bool GiveTo(const QString& path, const Account& account)
{
    return ::lchown(QFile::encodeName(path).constData(), account.user, account.group) == 0;
}

// The parent gets the child's id, or -1 when the fork fails. The child works on its own copy of
// memory, so what work changes there never reaches the test. It leaves through _exit, which skips
// the exit handlers inherited from the test.
pid_t StartAs(const Account& account, void (*work)(const void* context), const void* context)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The groups change before the user, because giving up root's user id also gives up the right
    // to change groups.
    if (::setgroups(1, &account.group) != 0 || ::setgid(account.group) != 0 || ::setuid(account.user) != 0)
        ::_exit(3);
    work(context);
    ::_exit(0);
}

int MemoryFileOf(const Account& account, const QByteArray& bytes, bool sealed)
{
    // A new file belongs to the user this thread makes files as.
    const uid_t user = static_cast<uid_t>(::setfsuid(account.user));
    const int fd = ::memfd_create("test-memory-file", MFD_ALLOW_SEALING | MFD_CLOEXEC);
    ::setfsuid(user);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    // Sealing comes after the write, which F_SEAL_WRITE would refuse. The caller owns the
    // descriptor returned and closes it.
    if (written && (!sealed || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) == 0))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The list in the form the kernel keeps it: a version, then tag, permissions and id for each entry.
bool LetNobodyWrite(const QString& place, uint16_t mask)
{
    QByteArray acl;
    // Appends the low byte first: add(7, 2) gives the bytes 7 and 0.
    const auto add = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    add(2, 4);
    // The second entry grants nobody 7, but the mask limits it: 7 & 5 leaves 5, without the write
    // bit.
    const struct
    {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    } entries[] = {{0x01, 7, 0xffffffff}, {0x02, 7, Nobody().user}, {0x04, 5, 0xffffffff},
                   {0x10, mask, 0xffffffff}, {0x20, 5, 0xffffffff}};
    for (const auto& entry : entries) {
        add(entry.tag, 2);
        add(entry.permissions, 2);
        add(entry.id, 4);
    }
    return ::setxattr(QFile::encodeName(place).constData(), "system.posix_acl_access", acl.constData(),
                      static_cast<size_t>(acl.size()), 0)
           == 0;
}

#include "SandboxUser.h"

#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

Account Nobody()
{
    const passwd* account = ::getpwnam("nobody");
    return account ? Account{account->pw_uid, account->pw_gid} : Account();
}

struct stat StatusOf(const QString& path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

bool GiveTo(const QString& path, const Account& account)
{
    return ::lchown(QFile::encodeName(path).constData(), account.user, account.group) == 0;
}

pid_t StartAs(const Account& account, void (*work)(const void* context), const void* context)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::setgroups(1, &account.group) != 0 || ::setgid(account.group) != 0 || ::setuid(account.user) != 0)
        ::_exit(3);
    work(context);
    ::_exit(0);
}

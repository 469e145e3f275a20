/*
 * Mounts a tmpfs in a thread's own mount namespace, runs the work there and reports whether it
 * ran.
 */
#include "support/SmallTmpfs.h"

#include <QFile>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <thread>

bool RunOnSmallTmpfs(const QString& folder, std::size_t bytes, const std::function<void()>& work)
{
    bool ran = false;
    const QByteArray mountPoint = QFile::encodeName(folder);
    // A thread's own namespace: the rest of the process never sees the mount.
    std::thread thread([&] {
        // Unless the copied mounts are made private first, a shared one would pass the new mount
        // on to the namespace it came from.
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.c_str()) != 0)
            return;
        ran = true;
        work();
        ::umount2(mountPoint.constData(), MNT_DETACH);
    });
    thread.join();
    return ran;
}

/*
 * Mounts a small tmpfs in a mount namespace of the calling thread and detaches it on destruction.
 * Unless the constructor got as far as setting mounted, MakeReadOnly returns false and the
 * destructor does nothing. Fill creates a file, so it has to come before MakeReadOnly.
 */
#include "support/ThreadTmpfsMount.h"

#include <QFile>
#include <sched.h>
#include <string>
#include <sys/mount.h>

ThreadTmpfsMount::ThreadTmpfsMount(const QString& mountFolder, std::size_t bytes) : folder(mountFolder)
{
    // Private from here on, so that neither this mount nor its unmounting reaches the system.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    const std::string options = "size=" + std::to_string(bytes);
    mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) == 0;
}

ThreadTmpfsMount::~ThreadTmpfsMount()
{
    // Detaching works even while a file in the folder is still open.
    if (mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool ThreadTmpfsMount::MakeReadOnly()
{
    return mounted
           && ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void ThreadTmpfsMount::Fill()
{
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so that a full disk shows in write's result instead of the bytes waiting in
    // QFile's buffer.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block.
    while (filler.write(block.left(1)) == 1) {
    }
}

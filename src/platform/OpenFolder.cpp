#include "platform/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The limit of the file systems the program runs on, for one that does not tell its own.
constexpr int CommonMostNameBytes = 255;

// A batch keeps each of its output folders open until it ends, one for each folder its
// photos come from when they are saved beside them: more than the customary soft limit of
// 1,024 descriptors for a large batch. The hard limit is the system's real bound.
void AllowEveryDescriptor()
{
    static std::once_flag raised;
    std::call_once(raised, [] {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

} // namespace

OpenFolder::OpenFolder(const QString& path) : path_(QDir::cleanPath(path))
{
    AllowEveryDescriptor();
    identity_ = QDir(path_).absolutePath();
    const int descriptor = ::open(QFile::encodeName(path_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        openError_ = errno;
        return;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0)
        identity_ = QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
    descriptor_ = std::shared_ptr<const int>(new int(descriptor), [](const int* opened) {
        ::close(*opened);
        delete opened;
    });
}

QString OpenFolder::ShownPath(const QString& leaf) const
{
    return path_ == QLatin1String("/") ? path_ + leaf : path_ + QLatin1Char('/') + leaf;
}

OpenFolder::Entry OpenFolder::EntryAt(const QString& leaf) const
{
    struct stat status {};
    if (!IsOpen() || ::fstatat(*descriptor_, QFile::encodeName(leaf).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry::None;
    if (S_ISREG(status.st_mode))
        return Entry::File;
    return S_ISDIR(status.st_mode) ? Entry::Folder : Entry::Other;
}

int OpenFolder::MostNameBytes() const
{
    const long most = IsOpen() ? ::fpathconf(*descriptor_, _PC_NAME_MAX) : -1;
    return most > 0 ? static_cast<int>(most) : CommonMostNameBytes;
}

int OpenFolder::WriteProblem(qint64 roomNeeded) const
{
    if (!IsOpen())
        return openError_ != 0 ? openError_ : ENOENT;
    struct statvfs disk {};
    if (::fstatvfs(*descriptor_, &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)
        return EROFS;
    // Asked of the folder itself, as the effective user: a read-only mount answers EROFS
    // even to the superuser.
    if (::faccessat(*descriptor_, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    if (::fstatvfs(*descriptor_, &disk) == 0) {
        // The superuser may use the blocks a file system keeps back from users.
        const auto freeBlocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
        if (qint64(freeBlocks) * qint64(disk.f_frsize) < roomNeeded)
            return ENOSPC;
    }
    return 0;
}

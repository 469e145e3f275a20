#include "support/RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int OpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A report that names every entry of a tree that stayed would be as long as the tree.
constexpr int MostNamed = 5;

// Clears the flags that keep even root from changing or removing the open file or folder.
void LetGo(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) == 0)
        return;
    flags &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
}

// The names in the open folder.
std::vector<std::string> NamesIn(int folder)
{
    std::vector<std::string> names;
    // closedir closes the descriptor it was given: it gets one of its own.
    const int listed = ::dup(folder);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

Identity IdentityOf(int fd)
{
    struct stat status = {};
    ::fstat(fd, &status);
    return {status.st_dev, status.st_ino};
}

// A folder on the way down: its name in the one above, what it is, and the entries not yet
// taken.
struct Level
{
    std::string name;
    Identity identity;
    std::vector<std::string> pending;
    bool whole = true;
};

// Walks the tree one folder at a time, holding the descriptor of the one it is in and going
// back up through "..": a descriptor a level would run out of them in a deep tree, and a path
// from the top would grow past what the kernel takes.
class TreeRemoval
{
public:
    explicit TreeRemoval(int above) : above(above) {}
    ~TreeRemoval()
    {
        if (current >= 0)
            ::close(current);
    }
    TreeRemoval(const TreeRemoval&) = delete;
    TreeRemoval& operator=(const TreeRemoval&) = delete;

    QString Remove(const std::string& name)
    {
        struct statx status = {};
        if (!Look(above, name, status))
            return Stayed();
        device = makedev(status.stx_dev_major, status.stx_dev_minor);
        if (!S_ISDIR(status.stx_mode)) {
            if (!RemoveFile(above, name, status))
                Note(name, std::strerror(errno));
            return Stayed();
        }
        if (IsMountRoot(status)) {
            Note(name, "a file system is mounted there");
            return Stayed();
        }
        if (!Enter(above, name))
            return Stayed();
        Walk();
        return Stayed();
    }

private:
    static bool IsMountRoot(const struct statx& status)
    {
        return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    }

    // What the entry is, never what a link there leads to; false when it is gone.
    bool Look(int folder, const std::string& name, struct statx& status)
    {
        if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &status) == 0)
            return true;
        if (errno != ENOENT)
            Note(name, std::strerror(errno));
        return false;
    }

    // Removes an entry that is no folder; a regular file made immutable or append-only is let go
    // first.
    static bool RemoveFile(int folder, const std::string& name, const struct statx& status)
    {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
            return true;
        if (errno != EPERM || !S_ISREG(status.stx_mode))
            return false;
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
        LetGo(fd);
        ::close(fd);
        return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
    }

    // Goes into the folder below and makes it one whose entries can be removed: let go, and
    // open to its owner where a test closed it.
    bool Enter(int folder, const std::string& name)
    {
        int fd = ::openat(folder, name.c_str(), OpenFolderFlags);
        if (fd < 0 && errno == EACCES && ::fchmodat(folder, name.c_str(), S_IRWXU, 0) == 0)
            fd = ::openat(folder, name.c_str(), OpenFolderFlags);
        if (fd < 0) {
            Note(name, std::strerror(errno));
            return false;
        }
        LetGo(fd);
        struct stat status = {};
        if (::fstat(fd, &status) == 0 && (status.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(fd, (status.st_mode & 07777) | S_IRWXU);
        if (current >= 0)
            ::close(current);
        current = fd;
        levels.push_back({name, IdentityOf(fd), NamesIn(fd)});
        return true;
    }

    void Walk()
    {
        while (!levels.empty()) {
            if (!levels.back().pending.empty()) {
                TakeNext();
                continue;
            }
            const Level done = std::move(levels.back());
            levels.pop_back();
            const int up = levels.empty() ? above : OneUp();
            if (up < 0)
                return;
            ::close(current);
            current = levels.empty() ? -1 : up;
            if (done.whole && ::unlinkat(up, done.name.c_str(), AT_REMOVEDIR) == 0)
                continue;
            if (done.whole)
                Note(done.name, std::strerror(errno));
            if (!levels.empty())
                levels.back().whole = false;
        }
    }

    // Removes the next entry of the folder it is in, or goes into it.
    void TakeNext()
    {
        Level& level = levels.back();
        const std::string name = std::move(level.pending.back());
        level.pending.pop_back();
        struct statx status = {};
        if (!Look(current, name, status))
            return;
        if (!S_ISDIR(status.stx_mode)) {
            if (!RemoveFile(current, name, status)) {
                Note(name, std::strerror(errno));
                level.whole = false;
            }
            return;
        }
        if (IsMountRoot(status) || makedev(status.stx_dev_major, status.stx_dev_minor) != device) {
            Note(name, "a file system is mounted there");
            level.whole = false;
            return;
        }
        if (!Enter(current, name))
            level.whole = false;
    }

    // The folder above the one it is in, proven the one it came down from; -1 when the tree
    // was moved meanwhile, where nothing more is removed.
    int OneUp()
    {
        const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (up >= 0 && IdentityOf(up) == levels.back().identity)
            return up;
        if (up >= 0)
            ::close(up);
        Note("..", "the tree was moved while it was removed");
        levels.clear();
        return -1;
    }

    // Names an entry that stayed, below the folders it is in.
    void Note(const std::string& name, const char* why)
    {
        if (named.size() >= MostNamed)
            return;
        QString path;
        for (const Level& level : levels)
            path += QFile::decodeName(level.name.c_str()) + '/';
        named << path + QFile::decodeName(name.c_str()) + QStringLiteral(": ") + QString::fromLocal8Bit(why);
    }

    QString Stayed() const { return named.join(QStringLiteral("; ")); }

    const int above;
    int current = -1;
    dev_t device = 0;
    std::vector<Level> levels;
    QStringList named;
};

} // namespace

QString RemoveTree(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const int cut = clean.lastIndexOf('/');
    const QString folder = cut > 0 ? clean.left(cut) : QStringLiteral("/");
    const int above = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above < 0)
        return errno == ENOENT ? QString() : folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    QString stayed = TreeRemoval(above).Remove(QFile::encodeName(clean.mid(cut + 1)).toStdString());
    ::close(above);
    return stayed;
}

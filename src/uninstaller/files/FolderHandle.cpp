#include "uninstaller/files/FolderHandle.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/files/SystemCalls.h"

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

FolderHandle::Identity IdentityIn(const struct stat& status)
{
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// Gives the folder's owner full access through a descriptor that can only be that folder.
// A descriptor opened for its path alone cannot be given to fchmod(); its /proc name
// leads to the very folder it was opened on, never to what a name leads to now.
bool GrantOwnerAccess(int fd)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if ((status.st_mode & S_IRWXU) == S_IRWXU)
        return true;
    const mode_t mode = (status.st_mode | S_IRWXU) & 07777;
    if (::fchmod(fd, mode) == 0)
        return true;
    if (errno != EBADF)
        return false;
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
    return ::chmod(own, mode) == 0;
}

// The id of the mount an open descriptor lies on, as /proc/self/fdinfo tells it; false when
// it cannot be read there.
bool MountOfDescriptor(int fd, uint64_t& mount)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", fd);
    const int info = ::open(path, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return false;
    char text[4096];
    const ssize_t size = ::read(info, text, sizeof text - 1);
    ::close(info);
    if (size <= 0)
        return false;
    text[size] = '\0';
    const char* field = std::strstr(text, "mnt_id:");
    unsigned long long id = 0;
    if (!field || std::sscanf(field, "mnt_id: %llu", &id) != 1)
        return false;
    mount = id;
    return true;
}

} // namespace

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_), error_(other.error_)
{
    other.fd_ = -1;
    other.error_ = EBADF;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
        other.error_ = EBADF;
    }
    return *this;
}

FolderHandle FolderHandle::Open(const std::string& path)
{
    const int fd = ::open(path.c_str(), FolderFlags);
    return fd >= 0 ? FolderHandle(fd, 0) : FolderHandle(-1, errno);
}

FolderHandle FolderHandle::Subfolder(const std::string& name) const
{
    if (fd_ < 0)
        return FolderHandle(-1, error_);
    int fd = ::openat(fd_, name.c_str(), FolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(fd_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 ? FolderHandle(fd, 0) : FolderHandle(-1, errno);
}

bool FolderHandle::Status(struct stat& status) const
{
    return fd_ >= 0 && ::fstat(fd_, &status) == 0;
}

bool FolderHandle::StatusOf(const std::string& name, struct stat& status) const
{
    return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

FolderHandle::Kind FolderHandle::KindOf(const std::string& name) const
{
    struct stat status = {};
    if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    if (S_ISLNK(status.st_mode))
        return Kind::Link;
    return S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
}

FolderHandle::FileSystem FolderHandle::FileSystemOf(const std::string& name) const
{
    FileSystem found;
    struct statx status = {};
    const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
    if (fd_ < 0 || SystemCalls::Statx(fd_, name.c_str(), flags, STATX_MNT_ID, &status) != 0)
        return found;
    found.device = (uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor;
    if ((status.stx_mask & STATX_MNT_ID) != 0) {
        found.mount = status.stx_mnt_id;
        found.known = true;
        return found;
    }
    // Opened for its path alone and without following a link, the place is the one statx()
    // looked at, a mount on it included.
    const int place = name.empty() ? fd_ : ::openat(fd_, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    found.known = place >= 0 && MountOfDescriptor(place, found.mount);
    if (place >= 0 && place != fd_)
        ::close(place);
    return found;
}

std::string FolderHandle::LinkTarget(const std::string& name) const
{
    if (fd_ < 0)
        return std::string();
    // A link's text is at most a path's length.
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(fd_, name.c_str(), target.data(), target.size());
    if (length <= 0)
        return std::string();
    target.resize(static_cast<size_t>(length));
    return target;
}

std::vector<std::string> FolderHandle::EntryNames(int& error) const
{
    std::vector<std::string> names;
    error = 0;
    // The listing gets a descriptor of its own: closedir() closes it, and this folder stays open.
    const int listingFd = fd_ >= 0 ? ::openat(fd_, ".", FolderFlags) : -1;
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        error = fd_ >= 0 ? errno : error_;
        if (listingFd >= 0)
            ::close(listingFd);
        return names;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    error = errno;
    ::closedir(listing);
    return names;
}

int FolderHandle::RemoveEntry(const std::string& name) const
{
    if (fd_ < 0)
        return error_;
    return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
}

int FolderHandle::RemoveEmptyFolder(const std::string& name) const
{
    if (fd_ < 0)
        return error_;
    return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int FolderHandle::RemoveEntry(const std::string& name, const Identity& checked) const
{
    if (fd_ < 0)
        return error_;
    // An entry gone meanwhile left nothing behind (ENOENT); only one in its place was swapped in.
    struct stat status = {};
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (IdentityIn(status) != checked)
        return EAGAIN;
    return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
}

FolderHandle::Identity FolderHandle::IdentityOf(const std::string& name) const
{
    struct stat status = {};
    const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
    if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &status, flags) != 0)
        return {0, 0};
    return IdentityIn(status);
}

FolderHandle FolderHandle::ToEmpty() const
{
    if (fd_ < 0)
        return FolderHandle(-1, error_);
    if (!GrantOwnerAccess(fd_))
        return FolderHandle(-1, EACCES);
    // Opened again through "." of this very descriptor: a folder first opened for its path
    // alone can be listed once its owner may read it.
    const int fd = ::openat(fd_, ".", FolderFlags);
    return fd >= 0 ? FolderHandle(fd, 0) : FolderHandle(-1, errno);
}

FolderHandle FolderHandle::Parent(const Identity& expected) const
{
    if (fd_ < 0)
        return FolderHandle(-1, error_);
    const int fd = ::openat(fd_, "..", FolderFlags | O_NOFOLLOW);
    FolderHandle parent = fd >= 0 ? FolderHandle(fd, 0) : FolderHandle(-1, errno);
    if (parent.IsOpen() && parent.IdentityOf(std::string()) != expected)
        return FolderHandle(-1, EAGAIN);
    return parent;
}

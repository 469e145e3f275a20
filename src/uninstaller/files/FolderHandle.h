#pragma once

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

// An open folder whose entries are worked on by name (the *at() system calls), so that
// nothing is ever reached through a link: a link met on the way down is refused by the
// system itself, and a link among the entries is an entry like any other, removed and
// never entered. Checking a path and then deleting it by the same path would let a
// link swapped in between the two lead the deletion elsewhere; an open folder cannot
// be swapped.
class FolderHandle
{
public:
    enum class Kind
    {
        Missing,
        Folder,
        Link,
        Other // a file, a device, a socket: anything that is removed as an entry
    };

    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // A folder the caller trusts, links in its path followed (an installation prefix, the
    // user's own data folder).
    static FolderHandle Open(const std::string& path);

    bool IsOpen() const { return fd_ >= 0; }
    // Why it is not open (an errno value): ENOENT when missing, ELOOP or ENOTDIR when a
    // link or something other than a folder stands in the way.
    int Error() const { return error_; }
    // The open folder's descriptor, for the *at() calls of its owner's work; -1 when not open.
    int Descriptor() const { return fd_; }

    // A folder among the entries, never a link to one. A folder this process may pass but
    // not read is opened for its path alone: it can be walked through and examined.
    FolderHandle Subfolder(const std::string& name) const;
    // What the open folder itself is, or an entry of it (never what a link leads to); false
    // when it cannot be told.
    bool Status(struct stat& status) const;
    bool StatusOf(const std::string& name, struct stat& status) const;

    // What the entry itself is (a link is a link, whatever it leads to).
    Kind KindOf(const std::string& name) const;
    // Which mounted file system a place lies on: its device and the id of its mount. A
    // folder with another file system mounted on it lies on that one. Two places lie on the
    // same mount only when both mounts are known and equal: one whose id cannot be told is
    // the same as none, so that nothing is entered that may be another mount.
    struct FileSystem
    {
        uint64_t device = 0;
        uint64_t mount = 0;
        bool known = false;

        bool IsSame(const FileSystem& other) const
        {
            return known && other.known && device == other.device && mount == other.mount;
        }
    };
    // The file system of an entry, or of the open folder itself with an empty name. The
    // device alone does not tell a folder bound onto another place of the same device: the
    // mount's id does, as statx() tells it or, on a kernel before 5.8, as /proc tells it of
    // a descriptor opened on the place.
    FileSystem FileSystemOf(const std::string& name) const;

    // Which file an entry is (device and inode), never following a link; or the open
    // folder itself with an empty name. Zeros when it is not there.
    using Identity = std::pair<uint64_t, uint64_t>;
    Identity IdentityOf(const std::string& name) const;

    // The text a link holds, unresolved; empty when the entry is no link.
    std::string LinkTarget(const std::string& name) const;
    // The names in the folder ("." and ".." left out); error is 0 or an errno value.
    std::vector<std::string> EntryNames(int& error) const;

    // Each returns 0 or an errno value.
    // Removes a file or a link, never what a link leads to.
    int RemoveEntry(const std::string& name) const;
    // Removes the entry only while it is still the one that was checked (its identity
    // when the check found it): a user who swaps it in between makes this fail with EAGAIN,
    // one who removes it with ENOENT.
    int RemoveEntry(const std::string& name, const Identity& checked) const;
    // Removes a folder that is empty; a link or a file in its place stays (ENOTDIR).
    int RemoveEmptyFolder(const std::string& name) const;

    // This very folder, opened again through its descriptor to be emptied: its owner gets
    // full access to it first (a folder without write permission keeps its entries even
    // from its owner). The permission is changed through the descriptor, so whatever a
    // name leads to meanwhile is never changed, and nothing is looked up by name.
    FolderHandle ToEmpty() const;
    // The folder that holds this one, only while it is still the folder known as expected:
    // a folder moved elsewhere meanwhile has another one above it.
    FolderHandle Parent(const Identity& expected) const;

private:
    FolderHandle(int fd, int error) : fd_(fd), error_(error) {}

    int fd_ = -1;
    int error_ = EBADF;
};

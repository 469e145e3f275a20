/*
 * Opens an absolute path folder by folder from the root, and refuses it at the first folder that
 * belongs to somebody other than root or the effective user, or that others may write. Open puts
 * each folder to FolderFault through its open handle before looking up the next name in it. A
 * fault is a text and an empty one means none. A closed handle with an empty refusal means that
 * opening failed, not that a rule was broken.
 */
#include "uninstaller/TrustedWay.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The layout of a POSIX access control list as the kernel keeps it in an extended
// attribute: a version, then entries of a tag, permissions and an id.
constexpr uint32_t AclVersion = 2;
constexpr uint16_t AclUser = 0x02;
constexpr uint16_t AclGroupOwner = 0x04;
constexpr uint16_t AclGroup = 0x08;
constexpr uint16_t AclMask = 0x10;
constexpr uint16_t AclWrite = 0x02;
constexpr size_t AclHeaderSize = 4;
constexpr size_t AclEntrySize = 8;

// Builds the number from the last byte down, whatever the machine's own byte order: the bytes 34
// 12 give 0x12 first, then 0x12 << 8 | 0x34 = 0x1234.
uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Whether the folder's access control list lets a user or group other than its owner
// write: a named user who is not trusted, a named group or the owning group with write
// permission, while the mask (when there is one) lets it take effect.
bool AclLetsOthersWrite(int fd)
{
    char own[64];
    // The descriptor's entry in /proc leads to the folder already open, even if its path has been
    // renamed or replaced since.
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
    unsigned char bytes[4096];
    const ssize_t size = ::getxattr(own, "system.posix_acl_access", bytes, sizeof bytes);
    // getxattr answers -1 when the folder has no such attribute; the signed cast keeps that -1
    // smaller than the header size.
    if (size < static_cast<ssize_t>(AclHeaderSize) || LittleEndian(bytes, 4) != AclVersion)
        return false;
    bool othersWrite = false;
    // Without a mask entry nothing limits the others, so their write permission counts as it
    // stands.
    bool maskWrites = true;
    for (size_t at = AclHeaderSize; at + AclEntrySize <= static_cast<size_t>(size); at += AclEntrySize) {
        const uint16_t tag = static_cast<uint16_t>(LittleEndian(bytes + at, 2));
        const bool writes = (LittleEndian(bytes + at + 2, 2) & AclWrite) != 0;
        const uid_t id = LittleEndian(bytes + at + 4, 4);
        if (tag == AclMask)
            maskWrites = writes;
        else if (writes && ((tag == AclUser && !TrustedWay::IsTrustedOwner(id)) || tag == AclGroup || tag == AclGroupOwner))
            othersWrite = true;
    }
    // Decided after the loop because the mask may follow the entries it limits: a named group with
    // rw- under a mask of r-- cannot write.
    return othersWrite && maskWrites;
}

QString Text(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Empty pieces are dropped, so "/a//b/" gives "a" and "b", while "." and ".." are kept for Open to
// refuse.
std::vector<std::string> Parts(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

namespace TrustedWay {

bool IsTrustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

QString FolderFault(const FolderHandle& folder)
{
    struct stat status = {};
    if (!folder.Status(status))
        return QStringLiteral("cannot be examined");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("is not a folder");
    if (!IsTrustedOwner(status.st_uid))
        return QStringLiteral("belongs to the user %1").arg(status.st_uid);
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 || AclLetsOthersWrite(folder.Descriptor());
    // In a sticky folder others may add entries but not rename or delete those of another owner,
    // so mode 1777 passes where 0777 does not.
    if (othersWrite && (status.st_mode & S_ISVTX) == 0)
        return QStringLiteral("may be written by others than its owner");
    return QString();
}

QString EntryFault(const struct stat& status)
{
    return IsTrustedOwner(status.st_uid) ? QString() : QStringLiteral("belongs to the user %1").arg(status.st_uid);
}

QString OnTheWay(const std::string& place, const QString& fault)
{
    return QStringLiteral("the folder '%1' on the way to it %2").arg(Text(place), fault);
}

FolderHandle Open(const std::string& path, QString& refusal)
{
    refusal.clear();
    if (path.empty() || path[0] != '/') {
        refusal = QStringLiteral("'%1' is not an absolute path").arg(Text(path));
        return FolderHandle();
    }
    FolderHandle folder = FolderHandle::Open("/");
    std::string place = "/";
    for (const std::string& part : Parts(path)) {
        if (!folder.IsOpen())
            return folder;
        const QString fault = FolderFault(folder);
        if (!fault.isEmpty()) {
            refusal = OnTheWay(place, fault);
            return FolderHandle();
        }
        if (part == "." || part == "..") {
            refusal = QStringLiteral("'%1' climbs with \"%2\"").arg(Text(path), Text(part));
            return FolderHandle();
        }
        place += (place == "/" ? "" : "/") + part;
        // The place already includes this part, so the refusal names the link itself and not the
        // folder that holds it.
        if (folder.KindOf(part) == FolderHandle::Kind::Link) {
            refusal = OnTheWay(place, QStringLiteral("is a link"));
            return FolderHandle();
        }
        folder = folder.Subfolder(part);
    }
    if (!folder.IsOpen())
        return folder;
    // The loop examines a folder just before stepping on from it, so the last one, or the root for
    // "/", is still to be examined.
    const QString fault = FolderFault(folder);
    if (fault.isEmpty())
        return folder;
    refusal = OnTheWay(place, fault);
    return FolderHandle();
}

} // namespace TrustedWay

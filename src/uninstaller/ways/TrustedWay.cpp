/*
 * Walks an absolute path from "/" one part at a time, judging each folder on the descriptor
 * already open, so that the folder judged is the one the next part is opened from. Open stops at
 * the first folder that fails and turns its fault into a refusal; the fault functions return the
 * end of a sentence, and an empty string lets the folder pass. One FolderFault gathers the facts
 * from a handle, the other decides from those facts alone. FirstLink takes the same steps but
 * judges no owner or permission.
 */
#include "uninstaller/ways/TrustedWay.h"

#include <QFile>
#include <unistd.h>
#include <vector>

#include "uninstaller/files/WriteAccess.h"

namespace {

QString Text(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Repeated and closing slashes give no empty parts: "//usr/lib/" becomes "usr" and "lib", and "/"
// becomes nothing. "." and ".." are kept, so the caller has to deal with them.
std::vector<std::string> Parts(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        // Without the clamp, a last part with no "/" after it would give npos, and end + 1 would
        // wrap to 0 and start the loop again.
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

QString FolderFault(const FolderHandle& folder, Making making)
{
    struct stat status = {};
    if (!folder.Status(status))
        return QStringLiteral("cannot be examined");
    const bool accessList = WriteAccess::HasAccessList(folder.Descriptor());
    return FolderFault(status, accessList, WriteAccess::AccountsToJudge(status, accessList), making, ::geteuid());
}

QString FolderFault(const struct stat& status, bool accessList, const WriteAccess::Accounts& accounts, Making making,
                    uid_t judge)
{
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("is not a folder");
    if (status.st_uid != 0 && status.st_uid != judge)
        return QStringLiteral("belongs to the user %1").arg(status.st_uid);
    const std::string others = WriteAccess::OthersWho(status, accessList, accounts, judge);
    if (others.empty())
        return QString();
    const QString who = QStringLiteral("may be written by others than its owner: %1").arg(QString::fromStdString(others));
    // A root-owned folder of mode 1777 gets past this line: it passes for Making::Nothing and is
    // refused for Making::Entries.
    if ((status.st_mode & S_ISVTX) == 0)
        return who;
    if (making == Making::Entries)
        return who + QStringLiteral(" (it is sticky, but another user could make an entry there before this one)");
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

QString MountFault(const FolderHandle::FileSystem& found, const FolderHandle::FileSystem& expected)
{
    if (found.IsSame(expected))
        return QString();
    // Not knowing is a fault too, only worded differently, so an unknown file system never counts
    // as the same by default.
    if (found.known && expected.known)
        return QStringLiteral("another file system is mounted there");
    return QStringLiteral("it cannot be told whether another file system is mounted there");
}

std::string FirstLink(const std::string& path)
{
    FolderHandle folder = FolderHandle::Open("/");
    std::string place;
    for (const std::string& part : Parts(path)) {
        place += "/" + part;
        const FolderHandle::Kind kind = folder.KindOf(part);
        if (kind == FolderHandle::Kind::Link)
            return place;
        if (kind != FolderHandle::Kind::Folder)
            return std::string();
        folder = folder.Subfolder(part);
    }
    return std::string();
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
        // Refusal is still empty here, which tells the caller that opening failed and Error()
        // holds the reason.
        if (!folder.IsOpen())
            return folder;
        // The folder is judged before its entry is looked at, since a look into a folder others
        // can change proves nothing.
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
        if (folder.KindOf(part) == FolderHandle::Kind::Link) {
            refusal = OnTheWay(place, QStringLiteral("is a link"));
            return FolderHandle();
        }
        folder = folder.Subfolder(part);
    }
    if (!folder.IsOpen())
        return folder;
    // The loop judges only the parent of each part. For "/usr/lib" it has judged "/" and "/usr",
    // and "/usr/lib" is judged here; for "/" this is the only judgement.
    const QString fault = FolderFault(folder);
    if (fault.isEmpty())
        return folder;
    refusal = OnTheWay(place, fault);
    return FolderHandle();
}

} // namespace TrustedWay

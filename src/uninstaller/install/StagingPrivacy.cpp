/*
 * Climbs from the staging to the root of the file system through ".." of open folders, and stops
 * at the first folder that breaks a rule. Which rule holds depends on closed: up to and including
 * the first folder without rights for group and others the strict one, above it the looser one.
 * The path in place is carried along for the messages alone; no folder is opened by it.
 */
#include "uninstaller/install/StagingPrivacy.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The folder above the one at path, as a line names it.
std::string Above(const std::string& path)
{
    // "/a/b" gives "/a" and "/a" gives "/", but a name without a slash, or one ending in "/..",
    // can only be climbed by adding to it: "a" gives "a/..", then "a/../..".
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || path.compare(slash, std::string::npos, "/..") == 0)
        return path + "/..";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

namespace StagingPrivacy {

QString Fault(const FolderHandle& top, const std::string& source)
{
    // The effective user, whose rights count when files are opened and made.
    const uid_t installer = ::geteuid();
    const QString changed = QStringLiteral(", and no folder on the way below it is closed to others: they could change "
                                           "the staging after it was judged, and the install would copy what they put "
                                           "there");
    FolderHandle folder = top.Subfolder(".");
    std::string place = source;
    bool closed = false;
    for (;;) {
        struct stat status = {};
        if (!folder.Status(status))
            return QStringLiteral("'%1', on the way to the staging, cannot be examined").arg(Shown(place));
        const mode_t mode = status.st_mode & 07777;
        if (!closed) {
            if (status.st_uid != installer)
                return QStringLiteral("'%1', on the way to the staging, belongs to another user than the installer%2")
                    .arg(Shown(place), changed);
            if ((mode & (S_IWGRP | S_IWOTH)) != 0)
                return QStringLiteral("'%1', on the way to the staging, may be written by others than the installer%2")
                    .arg(Shown(place), changed);
            // Set after the strict checks, so the closed folder has passed them itself and the
            // looser rule starts with its parent. Mode 0700 closes; 0711 does not, as others may
            // still pass through it.
            closed = (mode & (S_IRWXG | S_IRWXO)) == 0;
        } else if ((status.st_uid != 0 && status.st_uid != installer)
                   || ((mode & (S_IWGRP | S_IWOTH)) != 0 && (mode & S_ISVTX) == 0)) {
            return QStringLiteral("'%1', above the staging's folder, may be changed by others than root and the "
                                  "installer: they could move that folder away and put another in its place, and the "
                                  "install would copy what it held")
                .arg(Shown(place));
        }
        const FolderHandle parent = folder.Subfolder("..");
        struct stat above = {};
        if (!parent.Status(above))
            return QStringLiteral("'%1', on the way to the staging, cannot be examined").arg(Shown(Above(place)));
        // The root is its own parent, which ends the climb. Device and inode are compared
        // together, as an inode number is unique only within one file system.
        if (above.st_dev == status.st_dev && above.st_ino == status.st_ino)
            break;
        folder = parent.Subfolder(".");
        place = Above(place);
    }
    if (!closed)
        return QStringLiteral("no folder on the way to the staging '%1' is closed to others: another user could "
                              "change the staging after it was judged, and the install would copy what they put there")
            .arg(Shown(source));
    return QString();
}

} // namespace StagingPrivacy

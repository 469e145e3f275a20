/*
 * Turns a staged folder into a flat list by walking it depth first, each level working on an open
 * folder handle and on bare names below it. Read checks that the folder is closed to other users
 * before it lists anything, then ReadFolder calls itself for each subfolder and appends to the
 * shared entries_. The first failure ends the whole walk with a reason in why, so the list counts
 * only after Read returned true. The static helpers split and show the relative paths the walk
 * builds.
 */
#include "uninstaller/install/StagedTree.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "uninstaller/install/StagingPrivacy.h"

bool StagedTree::Read(const std::string& source, const std::string& leftOut, QString& why)
{
    // A second Read starts afresh; after a failed one the entries found so far stay in the list.
    entries_.clear();
    const FolderHandle top = FolderHandle::Open(source);
    if (!top.IsOpen()) {
        why = QStringLiteral("'%1' cannot be opened: %2").arg(Shown(source), QString::fromLocal8Bit(std::strerror(top.Error())));
        return false;
    }
    // Judged on the handle that is then listed, so both speak of the same folder even if the path
    // comes to name another.
    why = StagingPrivacy::Fault(top, source);
    if (!why.isEmpty())
        return false;
    return ReadFolder(top, std::string(), leftOut, why);
}

bool StagedTree::ReadFolder(const FolderHandle& folder, const std::string& path, const std::string& leftOut,
                            QString& why)
{
    int error = 0;
    std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0) {
        why = QStringLiteral("'%1' cannot be listed: %2").arg(Shown(path), QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    // In the order of their names: the same staging is installed in the same order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string place = path.empty() ? name : path + "/" + name;
        // Leaving out a folder leaves out all below it, as it is not entered. An empty leftOut
        // matches nothing, since a place holds at least one name.
        if (place == leftOut)
            continue;
        struct stat status = {};
        if (!folder.StatusOf(name, status)) {
            why = QStringLiteral("'%1' cannot be examined: %2").arg(Shown(place), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        Entry entry;
        entry.path = place;
        // Keeps the permission bits with setuid, setgid and sticky; the file type is cut off here
        // and read from st_mode below.
        entry.mode = status.st_mode & 07777;
        if (S_ISDIR(status.st_mode)) {
            entry.kind = Kind::Folder;
            entries_.push_back(entry);
            const FolderHandle below = folder.Subfolder(name);
            if (!below.IsOpen()) {
                why = QStringLiteral("'%1' cannot be opened: %2").arg(Shown(place), QString::fromLocal8Bit(std::strerror(below.Error())));
                return false;
            }
            if (!ReadFolder(below, place, leftOut, why))
                return false;
        } else if (S_ISLNK(status.st_mode)) {
            entry.kind = Kind::Link;
            entry.linkText = folder.LinkTarget(name);
            if (entry.linkText.empty()) {
                why = QStringLiteral("the link '%1' cannot be read").arg(Shown(place));
                return false;
            }
            entries_.push_back(entry);
        } else if (S_ISREG(status.st_mode)) {
            entry.kind = Kind::File;
            entries_.push_back(entry);
        } else {
            why = QStringLiteral("'%1' is neither a file, a folder nor a link").arg(Shown(place));
            return false;
        }
    }
    return true;
}

FolderHandle StagedTree::FolderBelow(const FolderHandle& top, const std::string& path)
{
    // A handle of its own on top, which the loop can replace name by name; an empty path thus
    // yields top itself.
    FolderHandle folder = top.Subfolder(".");
    for (const std::string& name : NamesOf(path))
        folder = folder.Subfolder(name);
    return folder;
}

std::vector<std::string> StagedTree::NamesOf(const std::string& path)
{
    std::vector<std::string> names;
    for (size_t start = 0; start < path.size();) {
        // The last name has no slash after it, so the end is capped at the size and the next start
        // lies past it. "a/bc" gives "a" (0 to 1) and "bc" (2 to 4), then start is 5 and the loop
        // ends.
        const size_t end = std::min(path.find('/', start), path.size());
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

QString StagedTree::Shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string StagedTree::FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string StagedTree::NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

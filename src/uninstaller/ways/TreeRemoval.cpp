#include "uninstaller/ways/TreeRemoval.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/ways/TrustedWay.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

using Kind = FolderHandle::Kind;

// Longer places are shown by their two ends: a line of a report stays readable however
// deep the tree is.
constexpr int LongestShownPlace = 240;
constexpr int ShownEnd = 110;

const QString CouldNotDelete = QStringLiteral("could not delete '%1': %2");
const QString Replaced = QStringLiteral("left '%1': it was replaced while it was being removed");

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TreeRemoval::TreeRemoval(UninstallReport& report, bool nameEachFile,
                         const std::vector<FolderHandle::FileSystem>& namedMounts)
    : report_(report), nameEachFile_(nameEachFile), namedMounts_(namedMounts)
{
}

void TreeRemoval::Kept(Level& level, const std::string& name)
{
    level.emptied = false;
    if (level.firstStayed.empty())
        level.firstStayed = name;
}

bool TreeRemoval::Remove(const FolderHandle& parent, const std::string& name, const FolderHandle& top,
                         const QString& path, const std::vector<std::string>& kept)
{
    top_ = path;
    below_.clear();
    stayed_ = 0;
    // The tree lies on the file system of the folder that holds it: a folder mounted in
    // its place is someone else's.
    fileSystem_ = parent.FileSystemOf(std::string());
    if (!OnTreesFileSystem(top.FileSystemOf(std::string()), std::string()))
        return Finish(false);
    const FolderHandle::Identity identity = top.IdentityOf(std::string());
    if (identity != parent.IdentityOf(name)) {
        Stayed(Replaced, std::string());
        return Finish(false);
    }
    FolderHandle current = top.ToEmpty();
    if (!current.IsOpen()) {
        Stayed(CouldNotDelete, std::string(), current.Error());
        return Finish(false);
    }
    std::vector<Level> levels(1);
    levels[0].name = name;
    levels[0].identity = identity;
    Empty(current, levels[0], kept);
    while (levels.size() > 1 || !levels[0].subfolders.empty()) {
        const bool moved = levels.back().subfolders.empty() ? Leave(current, levels) : Enter(current, levels);
        if (!moved)
            return Finish(false);
    }
    if (!levels[0].firstStayed.empty())
        StayedFor(std::string(), levels[0].firstStayed);
    // What was kept on purpose stays with the folder; whatever else stayed was named.
    if (!levels[0].emptied || !kept.empty())
        return Finish(true);
    // The folder that holds the tree is one nobody else can change: its name still leads
    // to the folder just emptied.
    const int error = parent.RemoveEmptyFolder(name);
    if (error != 0 && error != ENOENT)
        Stayed(CouldNotDelete, std::string(), error);
    return Finish(true);
}

void TreeRemoval::Empty(const FolderHandle& folder, Level& level, const std::vector<std::string>& kept)
{
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0) {
        Stayed(CouldNotDelete, std::string(), error);
        level.emptied = false;
        return;
    }
    for (const std::string& name : names) {
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) {
            level.emptied = false;
            continue;
        }
        struct stat status = {};
        if (!folder.StatusOf(name, status))
            continue;
        if (S_ISDIR(status.st_mode)) {
            level.subfolders.push_back(name);
            continue;
        }
        const QString owner = TrustedWay::EntryFault(status);
        if (!owner.isEmpty()) {
            Stayed(QStringLiteral("left '%1': it ") + owner, name);
            Kept(level, name);
            continue;
        }
        error = folder.RemoveEntry(name, {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)});
        if (error == 0 && nameEachFile_)
            report_.Removed(Shown(name));
        if (error == EISDIR) {
            level.subfolders.push_back(name); // a folder put in its place since
        } else if (error == EAGAIN) {
            // Not the entry judged any more: whatever stands there now was never looked at.
            Stayed(Replaced, name);
            Kept(level, name);
        } else if (error == EBUSY && !OnTreesFileSystem(folder.FileSystemOf(name), name)) {
            // A file with another mounted on it, named as a mount (when the mounts were looked
            // for, or here), not again as a failed removal.
            Kept(level, name);
        } else if (error != 0 && error != ENOENT) {
            Stayed(CouldNotDelete, name, error);
            Kept(level, name);
        }
    }
}

bool TreeRemoval::Enter(FolderHandle& current, std::vector<Level>& levels)
{
    Level& level = levels.back();
    const std::string name = level.subfolders.back();
    level.subfolders.pop_back();
    below_.resize(level.placeLength);
    if (!OnTreesFileSystem(current.FileSystemOf(name), name)) {
        // The mount point's place was named; the line is about it.
        Kept(level, name);
        return true;
    }
    const FolderHandle looked = current.Subfolder(name);
    if (!looked.IsOpen()) {
        if (looked.Error() != ENOENT) {
            Stayed(CouldNotDelete, name, looked.Error());
            Kept(level, name);
        }
        return true;
    }
    // A folder of another user's, or one others may write, is left whole: a user may have
    // moved someone else's folder into it, and what is in it is not root's to remove.
    const QString fault = TrustedWay::FolderFault(looked);
    if (!fault.isEmpty()) {
        Stayed(QStringLiteral("left '%1': it ") + fault, name);
        Kept(level, name);
        return true;
    }
    FolderHandle subfolder = looked.ToEmpty();
    if (!subfolder.IsOpen()) {
        Stayed(CouldNotDelete, name, subfolder.Error());
        Kept(level, name);
        return true;
    }
    below_ += "/" + name;
    if (!OnTreesFileSystem(subfolder.FileSystemOf(std::string()), std::string())) {
        below_.resize(level.placeLength);
        Kept(level, name);
        return true;
    }
    Level next;
    next.name = name;
    next.identity = subfolder.IdentityOf(std::string());
    next.placeLength = below_.size();
    current = std::move(subfolder);
    levels.push_back(std::move(next));
    Empty(current, levels.back(), {});
    return true;
}

bool TreeRemoval::Leave(FolderHandle& current, std::vector<Level>& levels)
{
    const Level done = std::move(levels.back());
    levels.pop_back();
    Level& above = levels.back();
    FolderHandle parent = current.Parent(above.identity);
    below_.resize(above.placeLength);
    if (!parent.IsOpen()) {
        Stayed(QStringLiteral("left '%1': it was moved while it was being removed"), done.name);
        return false;
    }
    current = std::move(parent);
    if (!done.emptied) {
        if (!done.firstStayed.empty())
            StayedFor(done.name, done.firstStayed);
        Kept(above, done.name);
        return true;
    }
    const int error = current.RemoveEmptyFolder(done.name);
    if (error != 0 && error != ENOENT) {
        Stayed(CouldNotDelete, done.name, error);
        Kept(above, done.name);
    }
    return true;
}

bool TreeRemoval::OnTreesFileSystem(const FolderHandle::FileSystem& found, const std::string& name)
{
    const QString fault = TrustedWay::MountFault(found, fileSystem_);
    if (fault.isEmpty())
        return true;
    const bool named = std::any_of(namedMounts_.begin(), namedMounts_.end(),
                                   [&](const FolderHandle::FileSystem& mount) { return mount.IsSame(found); });
    if (!named)
        Stayed(QStringLiteral("left '%1': ") + fault, name);
    return false;
}

void TreeRemoval::StayedFor(const std::string& name, const std::string& stayed)
{
    ++stayed_;
    if (!report_.KeepsAnotherFailure()) {
        report_.CountFailure();
        return;
    }
    const std::string place = name.empty() ? stayed : name + "/" + stayed;
    report_.Fail(QStringLiteral("left '%1': '%2' stays in it").arg(Shown(name), Shown(place)));
}

void TreeRemoval::Stayed(const QString& why, const std::string& name, int error)
{
    ++stayed_;
    // Past the report's bound a place is counted, and its text never built.
    if (!report_.KeepsAnotherFailure()) {
        report_.CountFailure();
        return;
    }
    report_.Fail(error != 0 ? why.arg(Shown(name), ErrorText(error)) : why.arg(Shown(name)));
}

bool TreeRemoval::Finish(bool removed)
{
    return removed && stayed_ == 0;
}

int TreeRemoval::PlacesShown() const
{
    return placesShown_;
}

QString TreeRemoval::Shown(const std::string& name)
{
    ++placesShown_;
    std::string below = below_;
    if (!name.empty())
        below += "/" + name;
    const QString place = top_ + QFile::decodeName(QByteArray::fromStdString(below));
    if (place.size() <= LongestShownPlace)
        return place;
    return place.left(ShownEnd) + QStringLiteral("/.../") + place.right(ShownEnd);
}

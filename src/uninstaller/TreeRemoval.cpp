/*
 * Deletes a file or a whole folder tree through open folder handles, without recursion. Remove
 * keeps a stack of levels and one current folder, which the last level describes: Empty deletes
 * the entries that are not folders and queues the rest, Enter goes down into a queued folder, and
 * Leave climbs back and removes the folder just finished. What cannot or must not go is passed to
 * Stayed, and Finish turns that into at most one failure line for each Remove. below_ holds the
 * current folder's place under top_, so it has to follow every move for the messages to be right.
 */
#include "uninstaller/TreeRemoval.h"

#include <QFile>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/UninstallReport.h"

namespace {

using Kind = FolderHandle::Kind;

// Longer places are shown by their two ends: a line of a report stays readable however
// deep the tree is.
constexpr int LongestShownPlace = 240;
constexpr int ShownEnd = 110;

const char* const CouldNotDelete = "could not delete '%1': %2";

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TreeRemoval::TreeRemoval(UninstallReport& report, bool nameEachFile) : report_(report), nameEachFile_(nameEachFile)
{
}

bool TreeRemoval::Remove(const FolderHandle& parent, const std::string& name, const QString& path,
                         const std::string& kept)
{
    // One object can remove several trees in turn, so what belongs to a single tree is reset here;
    // placesShown_ is not, and goes on counting.
    top_ = path;
    below_.clear();
    stayed_ = 0;
    firstStayed_.clear();
    if (parent.KindOf(name) != Kind::Folder) {
        const int error = parent.RemoveEntry(name);
        if (error == 0 && nameEachFile_)
            report_.Removed(path);
        // ENOENT is no failure here or further down: what is already gone needs no removing.
        if (error != 0 && error != ENOENT)
            Stayed(CouldNotDelete, std::string(), error);
        return Finish(stayed_ == 0);
    }
    // The tree lies on the file system of the folder that holds it: a folder mounted in
    // its place is someone else's.
    fileSystem_ = parent.FileSystemOf(std::string());
    if (!OnTreesFileSystem(parent.FileSystemOf(name), std::string()))
        return Finish(false);
    FolderHandle current = parent.SubfolderToEmpty(name);
    if (!current.IsOpen()) {
        if (current.Error() != ENOENT)
            Stayed(CouldNotDelete, std::string(), current.Error());
        return Finish(current.Error() == ENOENT);
    }
    // Asked again of the opened folder, as something may have been mounted there between the first
    // look and the opening.
    if (!OnTreesFileSystem(current.FileSystemOf(std::string()), std::string()))
        return Finish(false);
    std::vector<Level> levels(1);
    levels[0].name = name;
    levels[0].identity = current.IdentityOf(std::string());
    Empty(current, levels[0], kept);
    // With a folder "a" holding "b" the steps are Enter a, Enter b, Leave (removes b), Leave
    // (removes a); then the top level alone is left with nothing queued. Only Leave can answer
    // false, when the way back up is lost.
    while (levels.size() > 1 || !levels[0].subfolders.empty()) {
        const bool moved = levels.back().subfolders.empty() ? Leave(current, levels) : Enter(current, levels);
        if (!moved)
            return Finish(false);
    }
    // When kept is named the top folder stays in any case, and the answer tells whether everything
    // in it went: false if the kept entry was found.
    if (!levels[0].emptied || !kept.empty())
        return Finish(levels[0].emptied);
    const int error = parent.RemoveEmptyFolder(name);
    if (error != 0 && error != ENOENT)
        Stayed(CouldNotDelete, std::string(), error);
    return Finish(stayed_ == 0);
}

void TreeRemoval::Empty(const FolderHandle& folder, Level& level, const std::string& kept)
{
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0) {
        Stayed(CouldNotDelete, std::string(), error);
        level.emptied = false;
        return;
    }
    for (const std::string& name : names) {
        // Only the top folder's own entries are compared with a real name, as Enter passes an
        // empty one: a deeper entry of the same name is deleted.
        if (name == kept) {
            level.emptied = false;
            continue;
        }
        const Kind kind = folder.KindOf(name);
        if (kind == Kind::Folder) {
            level.subfolders.push_back(name);
            continue;
        }
        if (kind == Kind::Missing)
            continue;
        error = folder.RemoveEntry(name);
        if (error == 0 && nameEachFile_)
            report_.Removed(Shown(name));
        // Queued like any other subfolder, so it gets the checks of Enter before anything in it is
        // touched.
        if (error == EISDIR) {
            level.subfolders.push_back(name); // a folder put in its place since
        } else if (error != 0 && error != ENOENT) {
            Stayed(CouldNotDelete, name, error);
            level.emptied = false;
        }
    }
}

bool TreeRemoval::Enter(FolderHandle& current, std::vector<Level>& levels)
{
    Level& level = levels.back();
    const std::string name = level.subfolders.back();
    // Taken off the queue before any check, so a subfolder that is left standing is not tried
    // again and the loop in Remove comes to an end.
    level.subfolders.pop_back();
    below_.resize(level.placeLength);
    if (!OnTreesFileSystem(current.FileSystemOf(name), name)) {
        // The mount point's place was named; the line is about it.
        level.emptied = false;
        return true;
    }
    // A folder of another user's is left whole: a user may have moved someone else's
    // folder into it, and what is in it is for its owner to remove.
    const FolderHandle looked = current.Subfolder(name);
    struct stat status = {};
    // An owner that cannot be read counts as another user's.
    if (looked.IsOpen() && (::fstat(looked.Descriptor(), &status) != 0 || status.st_uid != ::geteuid())) {
        Stayed("left '%1': it belongs to another user", name);
        level.emptied = false;
        return true;
    }
    FolderHandle subfolder = current.SubfolderToEmpty(name);
    // The owner was checked on the first handle; equal identities carry that check over to the
    // handle whose content will be deleted.
    if (subfolder.IsOpen() && looked.IsOpen()
        && subfolder.IdentityOf(std::string()) != looked.IdentityOf(std::string())) {
        Stayed("left '%1': it was replaced while it was being removed", name);
        level.emptied = false;
        return true;
    }
    if (!subfolder.IsOpen()) {
        if (subfolder.Error() != ENOENT) {
            Stayed(CouldNotDelete, name, subfolder.Error());
            level.emptied = false;
        }
        return true;
    }
    // From "/a", entering "b" makes this "/a/b" and the new level's placeLength 4; Leave cuts it
    // back to the 2 of the level above.
    below_ += "/" + name;
    if (!OnTreesFileSystem(subfolder.FileSystemOf(std::string()), std::string())) {
        below_.resize(level.placeLength);
        level.emptied = false;
        return true;
    }
    Level next;
    next.name = name;
    next.identity = subfolder.IdentityOf(std::string());
    next.placeLength = below_.size();
    current = std::move(subfolder);
    // This may move the levels in memory, so the reference level must not be used after it.
    levels.push_back(std::move(next));
    Empty(current, levels.back(), std::string());
    return true;
}

bool TreeRemoval::Leave(FolderHandle& current, std::vector<Level>& levels)
{
    const Level done = std::move(levels.back());
    levels.pop_back();
    Level& above = levels.back();
    // The identity noted on the way down is what the parent is held to: a folder moved elsewhere
    // meanwhile must not lead the removal into a different tree.
    FolderHandle parent = current.Parent(above.identity);
    below_.resize(above.placeLength);
    if (!parent.IsOpen()) {
        Stayed("left '%1': it was moved while it was being removed", done.name);
        return false;
    }
    current = std::move(parent);
    if (!done.emptied) {
        // Passed up one level at a time, so a single file that stays keeps each folder above it,
        // up to the top.
        above.emptied = false;
        return true;
    }
    const int error = current.RemoveEmptyFolder(done.name);
    if (error != 0 && error != ENOENT) {
        Stayed(CouldNotDelete, done.name, error);
        above.emptied = false;
    }
    return true;
}

bool TreeRemoval::OnTreesFileSystem(const FolderHandle::FileSystem& found, const std::string& name)
{
    if (found == fileSystem_)
        return true;
    Stayed("left '%1': another file system is mounted there", name);
    return false;
}

void TreeRemoval::Stayed(const char* why, const std::string& name, int error)
{
    // Only the first place is reported: the others are counted, never shown.
    if (stayed_++ != 0)
        return;
    const QString text = QString::fromUtf8(why);
    // Both texts go in with one arg call, so a "%2" within a file name is not taken for the place
    // of the error text.
    firstStayed_ = error != 0 ? text.arg(Shown(name), ErrorText(error)) : text.arg(Shown(name));
}

bool TreeRemoval::Finish(bool removed)
{
    // With three places left, the line names the first and adds "and 2 more places". The caller's
    // answer passes through unchanged.
    if (stayed_ > 0) {
        QString line = firstStayed_;
        if (stayed_ > 1)
            line += QStringLiteral(" (and %1 more places below '%2' stayed)").arg(stayed_ - 1).arg(top_);
        report_.Fail(line);
    }
    return removed;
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
    // Gives 110 + 5 + 110 = 225 characters, whatever the length of the place.
    return place.left(ShownEnd) + QStringLiteral("/.../") + place.right(ShownEnd);
}

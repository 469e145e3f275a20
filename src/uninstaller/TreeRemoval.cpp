#include "uninstaller/TreeRemoval.h"

#include <QFile>
#include <cstring>

#include "uninstaller/UninstallReport.h"

namespace {

using Kind = FolderHandle::Kind;

// Longer places are shown by their two ends: a line of a report stays readable however
// deep the tree is.
constexpr int LongestShownPlace = 240;
constexpr int ShownEnd = 110;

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
    top_ = path;
    below_.clear();
    stayed_ = 0;
    firstStayed_.clear();
    if (parent.KindOf(name) != Kind::Folder) {
        const int error = parent.RemoveEntry(name);
        if (error == 0 && nameEachFile_)
            report_.Removed(path);
        if (error != 0 && error != ENOENT)
            Stayed(QStringLiteral("could not delete '%1': %2").arg(path, ErrorText(error)));
        return Finish(stayed_ == 0);
    }
    // The tree lies on the file system of the folder that holds it: a folder mounted in
    // its place is someone else's.
    fileSystem_ = parent.FileSystemOf(std::string());
    if (!OnTreesFileSystem(parent.FileSystemOf(name), path))
        return Finish(false);
    FolderHandle current = parent.SubfolderToEmpty(name);
    if (!current.IsOpen()) {
        if (current.Error() != ENOENT)
            Stayed(QStringLiteral("could not delete '%1': %2").arg(path, ErrorText(current.Error())));
        return Finish(current.Error() == ENOENT);
    }
    if (!OnTreesFileSystem(current.FileSystemOf(std::string()), path))
        return Finish(false);
    std::vector<Level> levels(1);
    levels[0].name = name;
    levels[0].identity = current.IdentityOf(std::string());
    Empty(current, levels[0], kept);
    while (levels.size() > 1 || !levels[0].subfolders.empty()) {
        const bool moved = levels.back().subfolders.empty() ? Leave(current, levels) : Enter(current, levels);
        if (!moved)
            return Finish(false);
    }
    if (!levels[0].emptied || !kept.empty())
        return Finish(levels[0].emptied);
    const int error = parent.RemoveEmptyFolder(name);
    if (error != 0 && error != ENOENT)
        Stayed(QStringLiteral("could not delete '%1': %2").arg(path, ErrorText(error)));
    return Finish(stayed_ == 0);
}

void TreeRemoval::Empty(const FolderHandle& folder, Level& level, const std::string& kept)
{
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0) {
        Stayed(QStringLiteral("could not delete '%1': %2").arg(Shown(), ErrorText(error)));
        level.emptied = false;
        return;
    }
    for (const std::string& name : names) {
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
        if (error == EISDIR) {
            level.subfolders.push_back(name); // a folder put in its place since
        } else if (error != 0 && error != ENOENT) {
            Stayed(QStringLiteral("could not delete '%1': %2").arg(Shown(name), ErrorText(error)));
            level.emptied = false;
        }
    }
}

bool TreeRemoval::Enter(FolderHandle& current, std::vector<Level>& levels)
{
    Level& level = levels.back();
    const std::string name = level.subfolders.back();
    level.subfolders.pop_back();
    below_.resize(level.placeLength);
    if (!OnTreesFileSystem(current.FileSystemOf(name), Shown(name))) {
        // The mount point's place was named; the line is about it.
        level.emptied = false;
        return true;
    }
    FolderHandle subfolder = current.SubfolderToEmpty(name);
    if (!subfolder.IsOpen()) {
        if (subfolder.Error() != ENOENT) {
            Stayed(QStringLiteral("could not delete '%1': %2").arg(Shown(name), ErrorText(subfolder.Error())));
            level.emptied = false;
        }
        return true;
    }
    below_ += "/" + name;
    if (!OnTreesFileSystem(subfolder.FileSystemOf(std::string()), Shown())) {
        below_.resize(level.placeLength);
        level.emptied = false;
        return true;
    }
    Level next;
    next.name = name;
    next.identity = subfolder.IdentityOf(std::string());
    next.placeLength = below_.size();
    current = std::move(subfolder);
    levels.push_back(std::move(next));
    Empty(current, levels.back(), std::string());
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
        Stayed(QStringLiteral("left '%1': it was moved while it was being removed").arg(Shown(done.name)));
        return false;
    }
    current = std::move(parent);
    if (!done.emptied) {
        above.emptied = false;
        return true;
    }
    const int error = current.RemoveEmptyFolder(done.name);
    if (error != 0 && error != ENOENT) {
        Stayed(QStringLiteral("could not delete '%1': %2").arg(Shown(done.name), ErrorText(error)));
        above.emptied = false;
    }
    return true;
}

bool TreeRemoval::OnTreesFileSystem(const FolderHandle::FileSystem& found, const QString& place)
{
    if (found == fileSystem_)
        return true;
    Stayed(QStringLiteral("left '%1': another file system is mounted there").arg(place));
    return false;
}

void TreeRemoval::Stayed(const QString& why)
{
    if (stayed_++ == 0)
        firstStayed_ = why;
}

bool TreeRemoval::Finish(bool removed)
{
    if (stayed_ > 0) {
        QString line = firstStayed_;
        if (stayed_ > 1)
            line += QStringLiteral(" (and %1 more places below '%2' stayed)").arg(stayed_ - 1).arg(top_);
        report_.Fail(line);
    }
    return removed;
}

QString TreeRemoval::Shown(const std::string& name) const
{
    std::string below = below_;
    if (!name.empty())
        below += "/" + name;
    const QString place = top_ + QFile::decodeName(QByteArray::fromStdString(below));
    if (place.size() <= LongestShownPlace)
        return place;
    return place.left(ShownEnd) + QStringLiteral("/.../") + place.right(ShownEnd);
}

#include "uninstaller/install/StagedPlacement.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/install/PrivateFolder.h"
#include "uninstaller/install/StopSignal.h"

namespace {

constexpr mode_t FolderMode = 0755;

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder at the relative path below top, each missing folder on the way made rwxr-xr-x,
// none passed through a link; error says why where it is not open.
FolderHandle MadeWay(const FolderHandle& top, const std::string& path, int& error)
{
    FolderHandle folder = top.Subfolder(".");
    for (const std::string& name : StagedTree::NamesOf(path)) {
        FolderHandle next = folder.Subfolder(name);
        if (!next.IsOpen() && next.Error() == ENOENT) {
            if (::mkdirat(folder.Descriptor(), name.c_str(), FolderMode) != 0 && errno != EEXIST) {
                error = errno;
                return FolderHandle();
            }
            next = folder.Subfolder(name);
        }
        if (!next.IsOpen()) {
            error = next.Error();
            return FolderHandle();
        }
        folder = std::move(next);
    }
    error = folder.IsOpen() ? 0 : folder.Error();
    return folder;
}

// The folders on the way from top to the relative path that are not there yet, the deepest last.
std::vector<std::string> MissingOnTheWay(const FolderHandle& top, const std::string& path)
{
    std::vector<std::string> missing;
    std::string passed;
    FolderHandle folder = top.Subfolder(".");
    for (const std::string& name : StagedTree::NamesOf(path)) {
        passed += (passed.empty() ? "" : "/") + name;
        if (folder.IsOpen())
            folder = folder.Subfolder(name);
        if (!folder.IsOpen())
            missing.push_back(passed);
    }
    return missing;
}

// Removes the folders, the deepest first, while they are empty.
void RemoveEmptyFolders(const FolderHandle& top, const std::vector<std::string>& folders)
{
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        StagedTree::FolderBelow(top, StagedTree::FolderOf(*folder)).RemoveEmptyFolder(StagedTree::NameOf(*folder));
}

// Removes the private folder's entries (files and links the install made) and the folder;
// true when it is gone.
bool RemovePrivate(const FolderHandle& programFolder)
{
    const FolderHandle own = programFolder.Subfolder(PrivateFolder::Name);
    if (!own.IsOpen())
        return own.Error() == ENOENT;
    int error = 0;
    for (const std::string& name : own.EntryNames(error))
        own.RemoveEntry(name);
    return programFolder.RemoveEmptyFolder(PrivateFolder::Name) == 0;
}

// Copies what the open file in holds into out; 0 or an errno value. A stop ends it between
// two pieces (EINTR).
int CopyBytes(int in, int out)
{
    constexpr size_t piece = 1 << 20;
    bool ranged = true;
    std::vector<char> buffer;
    for (;;) {
        if (StopSignal::Caught() != 0)
            return EINTR;
        ssize_t copied = -1;
        if (ranged) {
            copied = ::copy_file_range(in, nullptr, out, nullptr, piece, 0);
            if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranged = false;
                continue;
            }
        } else {
            buffer.resize(piece);
            copied = ::read(in, buffer.data(), buffer.size());
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t now = ::write(out, buffer.data() + written, static_cast<size_t>(copied - written));
                if (now < 0 && errno != EINTR)
                    return errno;
                written += std::max<ssize_t>(now, 0);
            }
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0)
            return errno;
        if (copied == 0)
            return 0;
    }
}

} // namespace

std::string StagedPlacement::PrivatePlace() const
{
    return places_.target + "/" + places_.programFolder + "/" + PrivateFolder::Name;
}

StagedPlacement::Outcome StagedPlacement::Install(const StagedTree& tree, QString& why)
{
    const FolderHandle target = FolderHandle::Open(places_.target);
    int error = target.IsOpen() ? 0 : target.Error();
    // Where nothing is moved into its place, the folders made for the program folder go again.
    const std::vector<std::string> made = MissingOnTheWay(target, places_.programFolder);
    const FolderHandle programFolder = target.IsOpen() ? MadeWay(target, places_.programFolder, error) : FolderHandle();
    if (!programFolder.IsOpen()) {
        why = QStringLiteral("the program folder %1 could not be made or opened: %2")
                  .arg(StagedTree::Shown(places_.target + "/" + places_.programFolder), ErrorText(error));
        RemoveEmptyFolders(target, made);
        return Outcome::NothingMoved;
    }
    // An install stopped before may have left it, with what it had written.
    if (!RemovePrivate(programFolder)
        || ::mkdirat(programFolder.Descriptor(), PrivateFolder::Name, S_IRWXU) != 0) {
        why = QStringLiteral("the folder %1 could not be made anew: %2").arg(StagedTree::Shown(PrivatePlace()), ErrorText(errno));
        RemoveEmptyFolders(target, made);
        return Outcome::NothingMoved;
    }
    const FolderHandle own = programFolder.Subfolder(PrivateFolder::Name);
    if (!own.IsOpen() || !WriteAll(tree, own, why)) {
        if (!own.IsOpen())
            why = QStringLiteral("the folder %1 could not be opened: %2").arg(StagedTree::Shown(PrivatePlace()), ErrorText(own.Error()));
        RemovePrivate(programFolder);
        RemoveEmptyFolders(target, made);
        return Outcome::NothingMoved;
    }
    const bool moved = MoveAll(tree, target, own, why);
    RemovePrivate(programFolder);
    if (!moved)
        return Outcome::PartlyMoved;
    // The program folder and its folders are the install's alone, and open to all to read
    // and run, whatever an install stopped before left them.
    for (const StagedTree::Entry& entry : tree.Entries()) {
        if (entry.kind == StagedTree::Kind::Folder
            && entry.path.compare(0, places_.programFolder.size() + 1, places_.programFolder + "/") == 0) {
            const FolderHandle folder = StagedTree::FolderBelow(target, entry.path);
            if (folder.IsOpen())
                ::fchmod(folder.Descriptor(), FolderMode);
        }
    }
    ::fchmod(programFolder.Descriptor(), FolderMode);
    return Outcome::Installed;
}

bool StagedPlacement::WriteAll(const StagedTree& tree, const FolderHandle& own, QString& why)
{
    const std::vector<StagedTree::Entry>& entries = tree.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const StagedTree::Entry& entry = entries[i];
        const std::string name = std::to_string(i);
        if (entry.kind == StagedTree::Kind::File && !Copy(entry, own, name, why))
            return false;
        if (entry.kind == StagedTree::Kind::Link && ::symlinkat(entry.linkText.c_str(), own.Descriptor(), name.c_str()) != 0) {
            why = QStringLiteral("the link %1 could not be made in %2: %3")
                      .arg(StagedTree::Shown(entry.path), StagedTree::Shown(PrivatePlace()), ErrorText(errno));
            return false;
        }
        if (StopSignal::Caught() != 0)
            return false;
    }
    // What was written is on the disk before the first of it replaces anything.
    ::syncfs(own.Descriptor());
    return StopSignal::Caught() == 0;
}

bool StagedPlacement::Copy(const StagedTree::Entry& entry, const FolderHandle& own, const std::string& name, QString& why)
{
    const FolderHandle sourceTop = FolderHandle::Open(places_.source);
    const FolderHandle folder = StagedTree::FolderBelow(sourceTop, StagedTree::FolderOf(entry.path));
    const int in = folder.IsOpen() ? ::openat(folder.Descriptor(), StagedTree::NameOf(entry.path).c_str(),
                                              O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
                                   : -1;
    struct stat status = {};
    if (in < 0 || ::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = QStringLiteral("%1 of the staging could not be read as a file").arg(StagedTree::Shown(entry.path));
        if (in >= 0)
            ::close(in);
        return false;
    }
    const int out = ::openat(own.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             S_IRUSR | S_IWUSR);
    int error = out < 0 ? errno : CopyBytes(in, out);
    // Its mode and time as staged, never writable by the group or others.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (error == 0 && (::fchmod(out, entry.mode & 0755) != 0 || ::futimens(out, times) != 0))
        error = errno;
    if (out >= 0 && ::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error == EINTR && StopSignal::Caught() != 0)
        return false;
    if (error != 0) {
        why = QStringLiteral("%1 could not be written whole into %2: %3")
                  .arg(StagedTree::Shown(places_.target + "/" + entry.path), StagedTree::Shown(PrivatePlace()), ErrorText(error));
        return false;
    }
    return true;
}

bool StagedPlacement::MoveAll(const StagedTree& tree, const FolderHandle& target, const FolderHandle& own, QString& why)
{
    const std::vector<StagedTree::Entry>& entries = tree.Entries();
    // The folders first, then the files, the uninstaller's part that starts the other last of
    // them (it finds the other whole beside it), then the links, which lead to them.
    std::vector<size_t> order;
    for (const StagedTree::Kind kind : {StagedTree::Kind::Folder, StagedTree::Kind::File, StagedTree::Kind::Link}) {
        size_t last = entries.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].kind != kind)
                continue;
            if (entries[i].path == places_.movedLast)
                last = i;
            else
                order.push_back(i);
        }
        if (last != entries.size())
            order.push_back(last);
    }
    for (const size_t i : order) {
        if (StopSignal::Caught() != 0)
            return false;
        const StagedTree::Entry& entry = entries[i];
        if (entry.kind == StagedTree::Kind::Folder) {
            int error = 0;
            if (!MadeWay(target, entry.path, error).IsOpen()) {
                why = QStringLiteral("the folder %1 could not be made: %2")
                          .arg(StagedTree::Shown(places_.target + "/" + entry.path), ErrorText(error));
                return false;
            }
        } else if (!Move(own, std::to_string(i), target, entry.path, why)) {
            return false;
        }
    }
    return true;
}

bool StagedPlacement::Move(const FolderHandle& own, const std::string& name, const FolderHandle& target,
                           const std::string& path, QString& why)
{
    const FolderHandle folder = StagedTree::FolderBelow(target, StagedTree::FolderOf(path));
    if (folder.IsOpen()
        && ::renameat(own.Descriptor(), name.c_str(), folder.Descriptor(), StagedTree::NameOf(path).c_str()) == 0)
        return true;
    why = QStringLiteral("%1 could not be put in its place: %2")
              .arg(StagedTree::Shown(places_.target + "/" + path), ErrorText(folder.IsOpen() ? errno : folder.Error()));
    return false;
}

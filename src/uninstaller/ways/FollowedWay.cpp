/*
 * Walks an absolute path name by name, with a stack of open folders and a queue of names still
 * ahead; a link's text goes to the front of that queue. Follow fills the result on the way:
 * folders mirrors the stack, links keeps the way to each link, and othersMayChange keeps the first
 * fault found without stopping the walk. Unless the walk ends Unfollowed, its end is compared with
 * the one the system finds for the same path, and a mismatch makes it Unfollowed too.
 */
#include "uninstaller/ways/FollowedWay.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/ways/TrustedWay.h"

namespace {

// The links the system passes on one way before it calls the way a loop.
constexpr size_t MostLinks = 40;

QString Text(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FolderHandle::Identity IdentityIn(const struct stat& status)
{
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// The "/"-separated parts of a path, empty ones included: the walk passes over them.
std::deque<std::string> PartsOf(const std::string& path)
{
    std::deque<std::string> parts;
    // "/a/b" gives "", "a" and "b": after the last part start is one past the size, which ends the
    // loop.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string PlaceOf(const FollowedWay::Steps& folders, const std::string& name)
{
    const std::string folder = FollowedWay::PathOf(folders);
    // The path of "/" already ends in the separator; joining as usual would give "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

std::string FollowedWay::PathOf(const Steps& steps)
{
    std::string path;
    // Step 0 is "/" with an empty name, so it is passed over; steps "", "usr", "lib" give
    // "/usr/lib".
    for (size_t i = 1; i < steps.size(); ++i)
        path += "/" + steps[i].name;
    return path.empty() ? "/" : path;
}

bool FollowedWay::Passes(const Steps& steps, const FolderHandle::Identity& folder, std::string& below)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].identity == folder) {
            // With steps "/", "usr", "lib", the identity of "usr" gives "lib" and that of "lib"
            // gives an empty name. Without a match below is left as it was.
            below = i + 1 < steps.size() ? steps[i + 1].name : std::string();
            return true;
        }
    }
    return false;
}

bool FollowedWay::SomethingAt(const std::string& path)
{
    struct stat status = {};
    // A link at the end counts even when it leads nowhere, as lstat does not follow it. An error
    // other than absence, such as a denied search, also counts as something there.
    return ::lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

FollowedWay FollowedWay::Follow(const std::string& path)
{
    FollowedWay way;
    if (path.empty() || path[0] != '/') {
        way.why = QStringLiteral("'%1' is not an absolute path").arg(Text(path));
        return way;
    }
    // held[i] is the folder at folders[i]: ".." climbs back to the folder held before, as the
    // system climbs back from where a link led, never to what a text names.
    std::vector<FolderHandle> held;
    held.push_back(FolderHandle::Open("/"));
    if (!held.back().IsOpen()) {
        way.why = ErrorText(held.back().Error());
        return way;
    }
    way.folders.push_back(
        {std::string(), held.back().IdentityOf(std::string()), held.back().FileSystemOf(std::string())});
    std::deque<std::string> ahead = PartsOf(path);
    way.end = End::Folder;
    while (!ahead.empty() && way.end == End::Folder) {
        const std::string part = ahead.front();
        ahead.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // The handle of "/" is never dropped: ".." there stays there, and held.back() stays
            // valid.
            if (held.size() > 1) {
                held.pop_back();
                way.folders.pop_back();
            }
            continue;
        }
        const FolderHandle& folder = held.back();
        // A folder is judged only when a name is about to be looked up in it.
        const QString fault = TrustedWay::FolderFault(folder);
        if (!fault.isEmpty() && way.othersMayChange.isEmpty())
            way.othersMayChange = TrustedWay::OnTheWay(PathOf(way.folders), fault);
        struct stat status = {};
        if (!folder.StatusOf(part, status)) {
            const int error = errno;
            way.end = error == ENOENT || error == ENOTDIR ? End::NoFolder : End::Unfollowed;
            way.why = ErrorText(error);
            break;
        }
        if (S_ISLNK(status.st_mode)) {
            const std::string place = PlaceOf(way.folders, part);
            // Counts every link of the way, nested or not: 40 are passed, the next one ends the
            // walk.
            if (way.links.size() >= MostLinks) {
                way.end = End::Unfollowed;
                way.why = QStringLiteral("it passes more than %1 links, as a way that loops does").arg(MostLinks);
                break;
            }
            // Copied before an absolute target cuts folders back to "/".
            way.links.push_back(way.folders);
            way.links.back().push_back({part, IdentityIn(status), {}});
            const QString owner = TrustedWay::EntryFault(status);
            if (!owner.isEmpty() && way.othersMayChange.isEmpty())
                way.othersMayChange = QStringLiteral("the link '%1' on the way %2").arg(Text(place), owner);
            const std::string target = folder.LinkTarget(part);
            if (target.empty()) {
                way.end = End::Unfollowed;
                way.why = QStringLiteral("the text of the link '%1' cannot be read").arg(Text(place));
                break;
            }
            // A relative target needs no step back: the link was never pushed, so the folder
            // holding it is still on top.
            if (target[0] == '/') {
                held.resize(1);
                way.folders.resize(1);
            }
            const std::deque<std::string> parts = PartsOf(target);
            // For "/a/l/c" with l holding "../b", ahead goes from "c" to "..", "b", "c", and the
            // walk ends in "/b/c".
            ahead.insert(ahead.begin(), parts.begin(), parts.end());
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            way.end = End::NoFolder; // nothing lies below what is no folder
            break;
        }
        FolderHandle next = folder.Subfolder(part);
        if (!next.IsOpen() && (next.Error() == ENOENT || next.Error() == ENOTDIR)) {
            way.end = End::NoFolder;
            break;
        }
        // The name could have been given to another folder between the status and the opening, so
        // the identities must match before the walk goes on.
        if (!next.IsOpen() || next.IdentityOf(std::string()) != IdentityIn(status)) {
            way.end = End::Unfollowed;
            way.why = next.IsOpen() || next.Error() == ELOOP
                          ? QStringLiteral("'%1' changed while it was followed").arg(Text(PlaceOf(way.folders, part)))
                          : ErrorText(next.Error());
            break;
        }
        // Pushed together with the handle, so that both lists keep the same length and ".." can
        // pop both.
        way.folders.push_back({part, IdentityIn(status), next.FileSystemOf(std::string())});
        held.push_back(std::move(next));
    }
    if (way.end == End::Unfollowed)
        return way;
    // The system's own answer, for a check alone: a link's text does not always say where the
    // system takes it (a link of /proc leads to what it stands for), and a way that ends
    // elsewhere for the system than for the walk proves nothing.
    struct stat system = {};
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    const bool systemsFolder = fd >= 0 && ::fstat(fd, &system) == 0 && S_ISDIR(system.st_mode);
    if (fd >= 0)
        ::close(fd);
    const bool walksFolder = way.end == End::Folder;
    // systemsFolder is compared first, so system is read only when fstat has filled it. A way
    // ending in no folder agrees with any answer of the system that is no folder.
    if (systemsFolder != walksFolder || (walksFolder && IdentityIn(system) != way.folders.back().identity)) {
        way.end = End::Unfollowed;
        way.why = QStringLiteral("the system finds another place at its end");
    }
    return way;
}

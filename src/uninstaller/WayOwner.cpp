/*
 * Resolves a path by hand, one part at a time from the root, so that the owner and mode of each
 * folder and link on it can be judged. Walk() keeps the parts still to come on a stack and pushes
 * a link's target onto it; Note() judges each status and narrows the owners down to root and at
 * most one other user. The first refusal ends the walk, with its reason in refusal.
 */
#include "uninstaller/WayOwner.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// More links than this on the way to a folder is a loop, as the system itself counts.
constexpr int MostLinks = 40;

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether anyone but the owner may add, remove or rename entries of a folder. A sticky
// folder (/tmp) lets each user rename only their own entries, and the owners of the
// entries passed are counted anyway.
bool OthersMayChange(const struct stat& status)
{
    // Links report mode 0777 on Linux, so only folders are tested. A folder of mode 0775 counts as
    // changeable, one of 1777 does not.
    return S_ISDIR(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0;
}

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

WayOwner::Found WayOwner::Walk(const std::string& folder, QString& refusal)
{
    std::vector<std::string> pending = Parts(folder);
    std::reverse(pending.begin(), pending.end());
    std::string current = "/";
    if (!Pass(current, refusal))
        return Found::Refused;
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            // Links in current are already resolved, so cutting its last part gives the real
            // parent: /a/b becomes /a, and /a, whose slash is at 0, becomes the root.
            current = current.substr(0, std::max<size_t>(1, current.rfind('/')));
            continue;
        }
        const std::string next = (current == "/" ? "" : current) + "/" + part;
        struct stat status = {};
        if (::lstat(next.c_str(), &status) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Found::Missing : Refuse(next, ErrorText(errno), refusal);
        if (!Note(status, next, refusal))
            return Found::Refused;
        if (!S_ISLNK(status.st_mode)) {
            current = next;
            continue;
        }
        if (++links > MostLinks)
            return Refuse(next, QStringLiteral("too many links"), refusal);
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        if (length <= 0)
            return Refuse(next, ErrorText(errno), refusal);
        target.resize(static_cast<size_t>(length));
        // Pushed in reverse, the target's parts come before the rest of the path: with c pending,
        // a link to x/y leaves c, y, x, and x is looked up next, in the link's own folder.
        std::vector<std::string> targetParts = Parts(target);
        pending.insert(pending.end(), targetParts.rbegin(), targetParts.rend());
        if (target[0] == '/')
            current = "/";
    }
    return Found::Owner;
}

bool WayOwner::Pass(const std::string& path, QString& refusal)
{
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0)
        return Refuse(path, ErrorText(errno), refusal) == Found::Owner;
    return Note(status, path, refusal);
}

bool WayOwner::Note(const struct stat& status, const std::string& path, QString& refusal)
{
    if (OthersMayChange(status)) {
        Refuse(path, QStringLiteral("others than its owner may change that folder"), refusal);
        return false;
    }
    if (status.st_uid == 0 || status.st_uid == user)
        return true;
    // user stays 0 until the first owner other than root; a second, different one ends the walk.
    if (user != 0) {
        Refuse(path, QStringLiteral("the folders on the way belong to more than one user"), refusal);
        return false;
    }
    user = status.st_uid;
    const passwd* account = ::getpwuid(user);
    group = account ? account->pw_gid : status.st_gid;
    return true;
}

WayOwner::Found WayOwner::Refuse(const std::string& path, const QString& reason, QString& refusal)
{
    refusal = QStringLiteral("%1: %2").arg(QFile::decodeName(QByteArray::fromStdString(path)), reason);
    return Found::Refused;
}

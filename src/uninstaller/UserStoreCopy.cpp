#include "uninstaller/UserStoreCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/FileSystemIdentity.h"

namespace {

// A settings file larger than this is no settings file of ours; root reads no more of it.
constexpr qint64 LargestStore = 64 * 1024 * 1024;
// More links than this on the way to the store is a loop, as the system itself counts.
constexpr int MostLinks = 40;

std::string Bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether anyone but the owner may add, remove or rename entries of a folder. A sticky
// folder (/tmp) lets each user rename only their own entries, and the owners of the
// entries passed are counted anyway.
bool OthersMayChange(const struct stat& status)
{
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

// Who can change the way to a folder: walks its path part by part as the system does,
// through links, and collects the owner of every folder and link it passes. Root alone
// when nobody else owns any of them; another single user when that user does; none
// (refused) when several users do, or when a folder on the way lets anyone change it.
class WayOwner
{
public:
    enum class Found
    {
        Owner,
        Missing,
        Refused
    };

    Found Walk(const std::string& folder, QString& refusal)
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
            std::vector<std::string> targetParts = Parts(target);
            pending.insert(pending.end(), targetParts.rbegin(), targetParts.rend());
            if (target[0] == '/')
                current = "/";
        }
        return Found::Owner;
    }

    uid_t user = 0;
    gid_t group = 0;

private:
    bool Pass(const std::string& path, QString& refusal)
    {
        struct stat status = {};
        if (::lstat(path.c_str(), &status) != 0)
            return Refuse(path, ErrorText(errno), refusal) == Found::Owner;
        return Note(status, path, refusal);
    }

    bool Note(const struct stat& status, const std::string& path, QString& refusal)
    {
        if (OthersMayChange(status)) {
            Refuse(path, QStringLiteral("others than its owner may change that folder"), refusal);
            return false;
        }
        if (status.st_uid == 0 || status.st_uid == user)
            return true;
        if (user != 0) {
            Refuse(path, QStringLiteral("the folders on the way belong to more than one user"), refusal);
            return false;
        }
        user = status.st_uid;
        const passwd* account = ::getpwuid(user);
        group = account ? account->pw_gid : status.st_gid;
        return true;
    }

    static Found Refuse(const std::string& path, const QString& reason, QString& refusal)
    {
        refusal = QStringLiteral("%1: %2").arg(QFile::decodeName(QByteArray::fromStdString(path)), reason);
        return Found::Refused;
    }
};

// Reads a whole file from a descriptor, up to limit bytes; nothing when it is larger.
std::optional<QByteArray> ReadAll(int fd, qint64 size)
{
    if (size > LargestStore)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 || bytes.size() + read > LargestStore)
            return std::nullopt;
        if (read == 0)
            return bytes;
        bytes.append(buffer, static_cast<int>(read));
    }
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

} // namespace

UserStoreCopy::UserStoreCopy(const QString& storeFolder, const QString& relativeFile)
    : storeFolder_(storeFolder), relativeFile_(relativeFile), copy_(QStringLiteral("/tmp/brevane-uninstall-XXXXXX"))
{
}

UserStoreCopy::Loaded UserStoreCopy::Refuse(const QString& reason)
{
    refusal_ = reason;
    return Loaded::Refused;
}

UserStoreCopy::Loaded UserStoreCopy::Load()
{
    if (storeFolder_.isEmpty() || !QDir::isAbsolutePath(storeFolder_))
        return Loaded::Missing;
    if (!copy_.isValid())
        return Refuse(QStringLiteral("no private folder for a copy: %1").arg(copy_.errorString()));
    const QString file = FilePath();
    const QString folder = QFileInfo(file).path();
    name_ = Bytes(QFileInfo(file).fileName());
    WayOwner way;
    QString refusal;
    switch (way.Walk(Bytes(QDir::cleanPath(folder)), refusal)) {
    case WayOwner::Found::Missing:
        return Loaded::Missing;
    case WayOwner::Found::Refused:
        return Refuse(refusal);
    case WayOwner::Found::Owner:
        break;
    }
    owner_ = way.user;
    ownerGroup_ = way.group;
    {
        const FileSystemIdentity identity(owner_, ownerGroup_);
        if (!identity.Holds())
            return Refuse(QStringLiteral("cannot take the rights of its owner"));
        folder_ = FolderHandle::Open(Bytes(folder));
        if (!folder_.IsOpen())
            return folder_.Error() == ENOENT ? Loaded::Missing : Refuse(ErrorText(folder_.Error()));
        if (!ReadStore())
            return Loaded::Refused;
    }
    // The copy is root's own, made with root's rights again.
    return WriteCopy() ? Loaded::Copied : Loaded::Refused;
}

bool UserStoreCopy::ReadStore()
{
    const int fd = ::openat(folder_.Descriptor(), name_.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refusal_ = errno == ELOOP ? QStringLiteral("it is a link") : ErrorText(errno);
        return false;
    }
    struct stat status = {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        bytes = ReadAll(fd, status.st_size);
    ::close(fd);
    if (!S_ISREG(status.st_mode) || !bytes) {
        refusal_ = S_ISREG(status.st_mode) ? QStringLiteral("it cannot be read whole") : QStringLiteral("it is not a file");
        return false;
    }
    original_ = *bytes;
    mode_ = status.st_mode & 0666;
    return true;
}

bool UserStoreCopy::WriteCopy()
{
    const QString copyFile = copy_.filePath(relativeFile_);
    QDir().mkpath(QFileInfo(copyFile).path());
    QFile copy(copyFile);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(original_) != original_.size()) {
        refusal_ = QStringLiteral("cannot copy it: %1").arg(copy.errorString());
        return false;
    }
    return true;
}

bool UserStoreCopy::Save()
{
    QFile copy(copy_.filePath(relativeFile_));
    const QByteArray bytes = copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    if (bytes == original_)
        return true;
    const FileSystemIdentity identity(owner_, ownerGroup_);
    if (!identity.Holds()) {
        refusal_ = QStringLiteral("cannot take the rights of its owner");
        return false;
    }
    return WriteStore(bytes);
}

bool UserStoreCopy::WriteStore(const QByteArray& bytes)
{
    // The new file is made beside the store under a name nobody else can have taken,
    // then renamed over it: readers see the old store or the new one, never half of it.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = "." + name_ + "." + std::to_string(QRandomGenerator::system()->generate64());
        fd = ::openat(folder_.Descriptor(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode_);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        refusal_ = ErrorText(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (written && ::renameat(folder_.Descriptor(), temporary.c_str(), folder_.Descriptor(), name_.c_str()) == 0)
        return true;
    refusal_ = ErrorText(written ? errno : writeError);
    ::unlinkat(folder_.Descriptor(), temporary.c_str(), 0);
    return false;
}

/*
 * Takes a private copy of a user's settings file and later writes changes back, touching the
 * original only under its owner's identity. Load finds the owner, reads the store with the owner's
 * rights and writes the copy with the process's own. Save compares the copy with the bytes read
 * and replaces the store when they differ. It relies on the owner, open folder, name, mode and
 * bytes that Load keeps, so it may follow only a Load that answered Copied.
 */
#include "uninstaller/UserStoreCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/FileSystemIdentity.h"
#include "uninstaller/WayOwner.h"

namespace {

// A settings file larger than this is no settings file of ours; root reads no more of it.
constexpr qint64 LargestStore = 64 * 1024 * 1024;

std::string Bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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
        // Checked again while reading, because the file can grow after its size was taken.
        if (read < 0 || bytes.size() + read > LargestStore)
            return std::nullopt;
        if (read == 0)
            return bytes;
        bytes.append(buffer, static_cast<int>(read));
    }
}

// write may take fewer bytes than offered, so each round continues after those already written: of
// 100 bytes with 60 taken, the next call offers the last 40.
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
    // A relative folder would depend on the current directory, so it counts as no store at all.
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
        // The block limits how long the owner's identity is held: opening and reading happen
        // inside it, so the owner's own permissions decide what can be read.
        const FileSystemIdentity identity(owner_, ownerGroup_);
        if (!identity.Holds())
            return Refuse(QStringLiteral("cannot take the rights of its owner"));
        // The folder stays open in folder_, so Save writes into this same folder even if its path
        // leads elsewhere by then.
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
    // O_NOFOLLOW makes a link fail with ELOOP. O_NONBLOCK keeps the opening of a named pipe from
    // waiting for a writer; the check on the descriptor then turns it away as not a regular file.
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
    // Keeps just the read and write bits for the replacement file: 0755 becomes 0644.
    mode_ = status.st_mode & 0666;
    return true;
}

bool UserStoreCopy::WriteCopy()
{
    // The copy has the same relative path below the private folder as the store has below its own,
    // so the folders between must be made first.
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
    // An unchanged copy leaves the store alone, with no new file and no change of identity.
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
    // O_EXCL fails with EEXIST when the name is taken, and only then is another random number
    // tried; other errors would come back each time.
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
    // The data is forced to disk before the rename, so that a crash cannot leave the store's name
    // on a file whose contents were not yet written.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int writeError = errno;
    ::close(fd);
    if (written && ::renameat(folder_.Descriptor(), temporary.c_str(), folder_.Descriptor(), name_.c_str()) == 0)
        return true;
    // The text is taken before unlinkat can change errno; it describes the rename when the writing
    // succeeded, else the writing.
    refusal_ = ErrorText(written ? errno : writeError);
    ::unlinkat(folder_.Descriptor(), temporary.c_str(), 0);
    return false;
}

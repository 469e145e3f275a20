/*
 * Opens an entry by name inside an opened folder, hashes it with SHA-256 and gives its type, size
 * and hash as one line. OfPath splits a path into folder and name for Of, which chooses the link
 * or the file reader by the entry's kind. Each reader opens first and judges the opened descriptor
 * afterwards, so an entry that changed kind in between, or is not the checked one, yields an empty
 * text.
 */
#include "uninstaller/shared/FileIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/shared/FolderHandle.h"

namespace {

QString Line(const char* type, qint64 size, const QByteArray& hash)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(type)).arg(size).arg(QString::fromLatin1(hash.toHex()));
}

// Without a checked identity every entry passes. Device and inode are compared together, since
// inode numbers repeat across file systems.
bool IsChecked(const struct stat& status, const FolderHandle::Identity* checked)
{
    return !checked
           || *checked == FolderHandle::Identity(static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino));
}

QString OfLink(const FolderHandle& folder, const std::string& name, const FolderHandle::Identity* checked)
{
    // The link itself, held open: its text is read from what was checked.
    const int fd = ::openat(folder.Descriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat status = {};
    std::string target(PATH_MAX, '\0');
    ssize_t length = -1;
    if (::fstat(fd, &status) == 0 && S_ISLNK(status.st_mode) && IsChecked(status, checked))
        length = ::readlinkat(fd, "", target.data(), target.size());
    ::close(fd);
    if (length < 0)
        return QString();
    // readlinkat ends its text with no zero byte, so length sets the size: a link to "../lib"
    // gives "link 6 ...".
    const QByteArray bytes(target.data(), static_cast<int>(length));
    return Line("link", bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QString OfFile(const FolderHandle& folder, const std::string& name, const FolderHandle::Identity* checked)
{
    // Non-blocking: a pipe put in a file's place must not stop the uninstall.
    const int fd = ::openat(folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat status = {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    // Decided before the first read, so a pipe or device is opened but never read.
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && IsChecked(status, checked);
    char buffer[65536];
    while (whole) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            // Only 0, the end of the file, counts as whole; after a read error the partial hash is
            // dropped.
            whole = read == 0;
            break;
        }
        hash.addData(buffer, static_cast<int>(read));
        size += read;
    }
    ::close(fd);
    return whole ? Line("file", size, hash.result()) : QString();
}

} // namespace

namespace FileIdentity {

QString Of(const FolderHandle& folder, const std::string& name, const FolderHandle::Identity* checked)
{
    switch (folder.KindOf(name)) {
    case FolderHandle::Kind::Link:
        return OfLink(folder, name, checked);
    case FolderHandle::Kind::Other:
        return OfFile(folder, name, checked);
    default:
        return QString();
    }
}

QString OfPath(const QString& path)
{
    const QFileInfo info(path);
    const FolderHandle folder = FolderHandle::Open(QFile::encodeName(info.path()).toStdString());
    return Of(folder, QFile::encodeName(info.fileName()).toStdString());
}

} // namespace FileIdentity

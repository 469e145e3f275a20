/*
 * Describes a file or link in one line of text made of its kind, size and SHA-256 hash, so that
 * entries can be compared by content. Of picks the way by kind, and OfPath reaches it through the
 * folder the path is in. An empty string means that no identity could be made.
 */
#include "uninstaller/FileIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/FolderHandle.h"

namespace {

QString Line(const char* type, qint64 size, const QByteArray& hash)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(type)).arg(size).arg(QString::fromLatin1(hash.toHex()));
}

QString OfFile(const FolderHandle& folder, const std::string& name)
{
    // Non-blocking: a pipe put in a file's place must not stop the uninstall.
    const int fd = ::openat(folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Opening also fails on a link, so an entry that became one after Of looked at its kind gets
    // no identity.
    if (fd < 0)
        return QString();
    struct stat status = {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    // Asks the open descriptor, not the name, so the check holds for the very file that is read.
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[65536];
    while (whole) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            // Zero is the end of the file; a failed read discards the hash of the part read so
            // far.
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

QString Of(const FolderHandle& folder, const std::string& name)
{
    switch (folder.KindOf(name)) {
    case FolderHandle::Kind::Link: {
        // The target's text is hashed and the target never opened, so a link that leads nowhere
        // has an identity too.
        const std::string target = folder.LinkTarget(name);
        const QByteArray bytes = QByteArray::fromStdString(target);
        return Line("link", bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
    case FolderHandle::Kind::Other:
        return OfFile(folder, name);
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

#include "uninstaller/ways/FileIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

constexpr int FileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

QString Line(const char* type, qint64 size, const QByteArray& hash)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(type)).arg(size).arg(QString::fromLatin1(hash.toHex()));
}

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
    return FileIdentity::OfLinkText(QByteArray(target.data(), static_cast<int>(length)));
}

// Hashes what the open file holds, at most limit bytes of it (no limit when negative);
// false when it cannot be read. size is how many bytes were read.
bool Hash(int fd, qint64 limit, QCryptographicHash& hash, qint64& size)
{
    char buffer[65536];
    size = 0;
    for (;;) {
        const qint64 wanted = limit < 0 ? qint64(sizeof buffer) : std::min<qint64>(sizeof buffer, limit - size);
        if (wanted <= 0)
            return true;
        const ssize_t read = ::read(fd, buffer, static_cast<size_t>(wanted));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read == 0;
        hash.addData(buffer, static_cast<int>(read));
        size += read;
    }
}

QString OfFile(const FolderHandle& folder, const std::string& name, const FolderHandle::Identity* checked)
{
    // Non-blocking: a pipe put in a file's place must not stop the uninstall.
    const int fd = ::openat(folder.Descriptor(), name.c_str(), FileFlags);
    if (fd < 0)
        return QString();
    struct stat status = {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    const bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && IsChecked(status, checked)
                       && Hash(fd, -1, hash, size);
    ::close(fd);
    return whole ? Line("file", size, hash.result()) : QString();
}

// A recorded identity, taken apart.
struct Recorded
{
    QString type;
    qint64 size = -1;
    QByteArray hash;
};

bool Parse(const QString& line, Recorded& recorded)
{
    const QStringList parts = line.split(QLatin1Char(' '));
    bool number = false;
    if (parts.size() != 3)
        return false;
    recorded.type = parts[0];
    recorded.size = parts[1].toLongLong(&number);
    recorded.hash = QByteArray::fromHex(parts[2].toLatin1());
    return number && recorded.size >= 0
           && (recorded.type == QLatin1String("file") || recorded.type == QLatin1String("link"));
}

QString NoFilesKind(const struct stat& status)
{
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("is a named pipe, not a file the installation wrote");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("is a socket, not a file the installation wrote");
    return QStringLiteral("is a device, not a file the installation wrote");
}

// Whether what the status describes may be what was recorded, told without reading it.
bool MayBe(const struct stat& status, const Recorded& recorded, const FolderHandle::Identity* checked, QString& left)
{
    if (S_ISDIR(status.st_mode))
        return false;
    left = TrustedWay::EntryFault(status);
    if (left.isEmpty() && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        left = NoFilesKind(status);
    if (!left.isEmpty() || !IsChecked(status, checked))
        return false;
    if (S_ISLNK(status.st_mode))
        return recorded.type == QLatin1String("link");
    // A file of another size is another file: it is not read to find out, however large.
    return recorded.type == QLatin1String("file") && status.st_size == recorded.size;
}

bool IsRecordedLink(int fd, const Recorded& recorded)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(fd, "", target.data(), target.size());
    if (length < 0 || length != recorded.size)
        return false;
    return QCryptographicHash::hash(QByteArray(target.data(), static_cast<int>(length)), QCryptographicHash::Sha256)
           == recorded.hash;
}

bool IsRecordedFile(int fd, const Recorded& recorded)
{
    // One byte past the recorded size tells a file that grew since it was judged.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    return Hash(fd, recorded.size + 1, hash, size) && size == recorded.size && hash.result() == recorded.hash;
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

QString OfLinkText(const QByteArray& text)
{
    return Line("link", text.size(), QCryptographicHash::hash(text, QCryptographicHash::Sha256));
}

bool IsRecorded(const FolderHandle& folder, const std::string& name, const QString& recorded,
                const FolderHandle::Identity* checked, QString& left)
{
    left.clear();
    Recorded expected;
    struct stat found = {};
    // Judged by its status first: a device in a file's place is not even opened.
    if (!Parse(recorded, expected) || !folder.StatusOf(name, found) || !MayBe(found, expected, checked, left))
        return false;
    const bool link = S_ISLNK(found.st_mode);
    const int fd = ::openat(folder.Descriptor(), name.c_str(), link ? O_PATH | O_NOFOLLOW | O_CLOEXEC : FileFlags);
    if (fd < 0)
        return false;
    // Then on what was opened, which must be the very entry judged: only that is read.
    const FolderHandle::Identity judged(static_cast<uint64_t>(found.st_dev), static_cast<uint64_t>(found.st_ino));
    struct stat status = {};
    const bool same = ::fstat(fd, &status) == 0 && MayBe(status, expected, &judged, left);
    const bool recordedOne = same && (link ? IsRecordedLink(fd, expected) : IsRecordedFile(fd, expected));
    ::close(fd);
    return recordedOne;
}

} // namespace FileIdentity

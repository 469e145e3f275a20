/*
 * Walks an absolute path from the root folder down, one entry at a time, and answers with the
 * reason for the first entry that fails, or an empty string. Distrust holds one descriptor at a
 * time and opens each entry relative to the folder just checked; Fault judges the status read from
 * that descriptor. A failed open or status call also becomes a reason, except where the entry does
 * not exist.
 */
#include "uninstaller/root/RecordTrust.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/files/WriteAccess.h"

namespace {

QString Refusal(const QString& place, const QString& reason)
{
    return QStringLiteral("%1 %2").arg(place, reason);
}

// Why the entry at place, as found, lets someone else change what lies below it.
QString Fault(int fd, const struct stat& status, const QString& place, bool last)
{
    if (S_ISLNK(status.st_mode))
        return Refusal(place, QStringLiteral("is a link"));
    if (status.st_uid != 0 && status.st_uid != ::geteuid())
        return Refusal(place, QStringLiteral("belongs to the user %1, not to root").arg(status.st_uid));
    const std::string others = WriteAccess::OthersWho(fd, status);
    // The sticky bit excuses only a folder above the target: /tmp with mode 1777 passes on the way
    // to /tmp/x, but is refused when it is itself the path asked about.
    if (!others.empty() && (last || !S_ISDIR(status.st_mode) || (status.st_mode & S_ISVTX) == 0))
        return Refusal(place, QStringLiteral("may be written by others than its owner: %1")
                                  .arg(QString::fromStdString(others)));
    if (!last && !S_ISDIR(status.st_mode))
        return Refusal(place, QStringLiteral("is not a folder"));
    return QString();
}

} // namespace

namespace RecordTrust {

QString Distrust(const QString& file)
{
    if (!file.startsWith(QLatin1Char('/')))
        return Refusal(file, QStringLiteral("is not an absolute path"));
    const QStringList parts = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QString place = QStringLiteral("/");
    QString fault;
    struct stat status = {};
    // A failure here fills fault, which keeps the loop from calling openat with a bad descriptor.
    if (fd < 0 || ::fstat(fd, &status) != 0)
        fault = Refusal(place, QString::fromLocal8Bit(std::strerror(errno)));
    else
        fault = Fault(fd, status, place, parts.isEmpty());
    for (int i = 0; i < parts.size() && fault.isEmpty(); ++i) {
        const QString& part = parts.at(i);
        if (part == QLatin1String("..") || part == QLatin1String(".")) {
            fault = Refusal(file, QStringLiteral("contains \"%1\"").arg(part));
            break;
        }
        place = place + (i == 0 ? QString() : QStringLiteral("/")) + part;
        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so Fault can see it and
        // name it as one.
        const int next = ::openat(fd, QFile::encodeName(part).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        // Saved first because close may overwrite errno.
        const int openError = errno;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            // Nothing there (or a name no file can have): no record to believe or to doubt.
            if (openError == ENOENT || openError == ENAMETOOLONG)
                return QString();
            fault = Refusal(place, QString::fromLocal8Bit(std::strerror(openError)));
            break;
        }
        if (::fstat(fd, &status) != 0)
            fault = Refusal(place, QString::fromLocal8Bit(std::strerror(errno)));
        else
            fault = Fault(fd, status, place, i + 1 == parts.size());
    }
    if (fd >= 0)
        ::close(fd);
    return fault;
}

} // namespace RecordTrust

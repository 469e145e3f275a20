/*
 * Turns paths into comparable texts, made of device and inode where stat succeeds and of the
 * cleaned absolute path where it fails.
 */
#include "platform/SameFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

bool Identify(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

QString CleanAbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool IsSameFile(const QString& first, const QString& second)
{
    return FileIdentity(first) == FileIdentity(second);
}

QString FileIdentity(const QString& path)
{
    // The two forms cannot meet: a cleaned absolute path starts with "/".
    struct stat status {};
    if (Identify(path, status))
        return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
    return CleanAbsolutePath(path);
}

QString EntryIdentity(const QString& path)
{
    const QString clean = CleanAbsolutePath(path);
    const QFileInfo entry(clean);
    // Only the folder goes through stat; the name is added as text, so a link keeps an identity
    // apart from its target's.
    return FileIdentity(entry.absolutePath()) + QLatin1Char('/') + entry.fileName();
}

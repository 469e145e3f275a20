#include "platform/AtomicFileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowSystemError(int error, const char* what)
{
    throw std::system_error(error, std::generic_category(), what);
}

QString RandomTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return tag;
}

// The entry the new file replaces: the file a symbolic link names when links are followed,
// else the entry under the name itself.
QString ResolvedTarget(const QString& path, AtomicFileReplacement::LinkAtTarget links)
{
    const QFileInfo info(path);
    if (links == AtomicFileReplacement::LinkAtTarget::Follow && info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

} // namespace

AtomicFileReplacement::AtomicFileReplacement(const QString& targetPath, LinkAtTarget links)
    : targetPath_(ResolvedTarget(targetPath, links))
{
    const QFileInfo target(targetPath_);
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    // A link left in place by Follow names no file (it dangles) and is replaced like any
    // link: neither its permissions nor those of what it names pass to the new file.
    struct stat existing = {};
    if (::lstat(QFile::encodeName(targetPath_).constData(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        targetMode_ = static_cast<int>(existing.st_mode & 07777);
        // Renaming needs only the folder's permission; a file its owner protected from
        // writing must be refused as writing it in place would be.
        if (::access(QFile::encodeName(targetPath_).constData(), W_OK) != 0)
            ThrowSystemError(errno, "the target may not be written");
    }

    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString candidate = target.absolutePath() + QLatin1String("/.") + target.completeBaseName()
                                  + QLatin1Char('-') + RandomTag() + suffix;
        // 0666 lets the process's umask decide, as for any new file.
        const int descriptor =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            ThrowSystemError(errno, "cannot create a file beside the target");
        }
        temporaryPath_ = candidate;
        ::close(descriptor);
        return;
    }
    ThrowSystemError(EEXIST, "cannot find a free temporary name beside the target");
}

AtomicFileReplacement::~AtomicFileReplacement()
{
    if (!committed_ && !temporaryPath_.isEmpty())
        ::unlink(QFile::encodeName(temporaryPath_).constData());
}

void AtomicFileReplacement::Commit()
{
    const QByteArray temporary = QFile::encodeName(temporaryPath_);
    const int descriptor = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        ThrowSystemError(errno, "cannot reopen the new file");
    const int synced = ::fsync(descriptor);
    const int syncError = errno;
    const int permitted = targetMode_ < 0 ? 0 : ::fchmod(descriptor, static_cast<mode_t>(targetMode_));
    const int permitError = errno;
    ::close(descriptor);
    if (synced != 0)
        ThrowSystemError(syncError, "cannot flush the new file to the disk");
    if (permitted != 0)
        ThrowSystemError(permitError, "cannot give the new file the target's permissions");
    if (std::rename(temporary.constData(), QFile::encodeName(targetPath_).constData()) != 0)
        ThrowSystemError(errno, "cannot move the new file over the target");
    committed_ = true;
}

#include "platform/AtomicFileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/FileNameRules.h"

namespace {

constexpr int TagLength = 8;

[[noreturn]] void ThrowSystemError(int error, const char* what)
{
    throw std::system_error(error, std::generic_category(), what);
}

QString RandomTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < TagLength; ++i)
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

QByteArray Encoded(const QString& leaf)
{
    return QFile::encodeName(leaf);
}

} // namespace

AtomicFileReplacement::AtomicFileReplacement(const QString& targetPath, LinkAtTarget links)
    : targetPath_(ResolvedTarget(targetPath, links))
{
    const QFileInfo target(targetPath_);
    folder_ = OpenFolder(target.absolutePath());
    if (!folder_.IsOpen())
        ThrowSystemError(folder_.OpenError(), "cannot create a file beside the target");
    leaf_ = target.fileName();
    Begin();
}

AtomicFileReplacement::AtomicFileReplacement(const OpenFolder& folder, const QString& leaf)
    : folder_(folder), leaf_(leaf), targetPath_(folder.ShownPath(leaf))
{
    if (!folder_.IsOpen())
        ThrowSystemError(folder_.OpenError() != 0 ? folder_.OpenError() : ENOENT,
                         "cannot create a file beside the target");
    // A name is one entry of the folder, never a way out of it: the rule every name was
    // judged by before the work.
    if (!WhyNoFileName(leaf).isEmpty())
        ThrowSystemError(EINVAL, "the target's name is no file name");
    Begin();
}

QString AtomicFileReplacement::TemporaryName(const QString& leaf, const QString& tag)
{
    const QFileInfo target(leaf);
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    return QLatin1Char('.') + target.completeBaseName() + QLatin1Char('-') + tag + suffix;
}

QString AtomicFileReplacement::LongestTemporaryName(const QString& leaf)
{
    return TemporaryName(leaf, QString(TagLength, QLatin1Char('x')));
}

void AtomicFileReplacement::Begin()
{
    const int folder = folder_.Descriptor();
    const QByteArray target = Encoded(leaf_);
    // A link left in place by Follow names no file (it dangles) and is replaced like any
    // link: neither its permissions nor those of what it names pass to the new file.
    struct stat existing = {};
    if (::fstatat(folder, target.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(existing.st_mode)) {
        targetMode_ = static_cast<int>(existing.st_mode & 07777);
        // Renaming needs only the folder's permission; a file its owner protected from
        // writing must be refused as writing it in place would be.
        if (::faccessat(folder, target.constData(), W_OK, AT_EACCESS) != 0)
            ThrowSystemError(errno, "the target may not be written");
    }

    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString candidate = TemporaryName(leaf_, RandomTag());
        // 0666 lets the process's umask decide, as for any new file. Read too: writers that
        // lay out a file anew read back what they wrote.
        const int descriptor = ::openat(folder, Encoded(candidate).constData(),
                                        O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            ThrowSystemError(errno, "cannot create a file beside the target");
        }
        descriptor_ = descriptor;
        temporaryLeaf_ = candidate;
        return;
    }
    ThrowSystemError(EEXIST, "cannot find a free temporary name beside the target");
}

bool AtomicFileReplacement::NamesOwnFile(const QString& leaf) const
{
    struct stat named = {};
    struct stat own = {};
    return ::fstatat(folder_.Descriptor(), Encoded(leaf).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(descriptor_, &own) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

AtomicFileReplacement::~AtomicFileReplacement()
{
    // Whatever another process put under the temporary name is its own business.
    if (!committed_ && !temporaryLeaf_.isEmpty() && NamesOwnFile(temporaryLeaf_))
        ::unlinkat(folder_.Descriptor(), Encoded(temporaryLeaf_).constData(), 0);
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void AtomicFileReplacement::Commit()
{
    if (::fsync(descriptor_) != 0)
        ThrowSystemError(errno, "cannot flush the new file to the disk");
    if (targetMode_ >= 0 && ::fchmod(descriptor_, static_cast<mode_t>(targetMode_)) != 0)
        ThrowSystemError(errno, "cannot give the new file the target's permissions");
    // In a folder others may write, the temporary name may name their file by now: only
    // the file written here is moved over the target. What remains between this look and
    // the move is seen after it.
    if (!NamesOwnFile(temporaryLeaf_))
        ThrowSystemError(ReplacedMeanwhile, "the new file was replaced by another while it was written");
    const int folder = folder_.Descriptor();
    if (::renameat(folder, Encoded(temporaryLeaf_).constData(), folder, Encoded(leaf_).constData()) != 0)
        ThrowSystemError(errno, "cannot move the new file over the target");
    committed_ = true;
    if (!NamesOwnFile(leaf_))
        ThrowSystemError(ReplacedMeanwhile, "the new file was replaced by another while it was moved");
}

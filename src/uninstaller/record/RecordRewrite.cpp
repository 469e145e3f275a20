#include "uninstaller/record/RecordRewrite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <map>
#include <utility>
#include <vector>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/files/FileBytes.h"
#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/record/IniFormat.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

// Far more than any record: a larger file is not read whole into memory.
constexpr off_t LargestRecord = 64 * 1024 * 1024;

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A key's section (its first part) and the rest, as the store writes a key in its section.
QPair<QString, QString> SectionAndRest(const QString& key)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    return {key.left(slash), key.mid(slash + 1)};
}

// The bytes of the open file, at most LargestRecord of them; false when it cannot be read.
bool ReadAll(int fd, off_t size, QByteArray& bytes)
{
    if (size > LargestRecord)
        return false;
    bytes.resize(static_cast<int>(size));
    qint64 read = 0;
    while (read < size) {
        const ssize_t got = ::read(fd, bytes.data() + read, static_cast<size_t>(size - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        read += got;
    }
    return true;
}

std::string Hex(const unsigned char* bytes, size_t size)
{
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        hex += digits;
    }
    return hex;
}

// Eight bytes of the name's check: the rest of its suffix, as only the rewrite spells it.
constexpr int CheckBytes = 8;
constexpr int RandomBytes = 8;

std::string Check(const std::string& random)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray("Ombrel record rewrite ") + QByteArray::fromStdString(random),
                                 QCryptographicHash::Sha256);
    return Hex(reinterpret_cast<const unsigned char*>(digest.constData()), CheckBytes);
}

// A fresh suffix for a replacement's name: random, then its check. A file the user named
// beside the record (".Ombrel.conf.rewrite-notes") never has one by chance, so the next rewrite
// takes for a leftover of its own only a name it spelt itself.
std::string RandomSuffix()
{
    unsigned char bytes[RandomBytes] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return std::string();
    const std::string random = Hex(bytes, sizeof bytes);
    return random + Check(random);
}

bool IsRewritesSuffix(const std::string& suffix)
{
    constexpr size_t RandomDigits = 2 * RandomBytes;
    if (suffix.size() != RandomDigits + 2 * CheckBytes)
        return false;
    for (const char digit : suffix)
        if (!std::isxdigit(static_cast<unsigned char>(digit)) || std::isupper(static_cast<unsigned char>(digit)))
            return false;
    return suffix.compare(RandomDigits, std::string::npos, Check(suffix.substr(0, RandomDigits))) == 0;
}

// A file in the folder with no name yet, or, where the file system cannot make one, one with a
// fresh name of the rewrite's own (named then); -1 when neither can be made.
int NewFile(const FolderHandle& folder, const std::string& name, std::string& named)
{
    const int fd = ::openat(folder.Descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    named = RecordRewrite::TemporaryName(name);
    return ::openat(folder.Descriptor(), named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Names the file made without one; false when it cannot be named.
bool Name(int fd, const FolderHandle& folder, const std::string& name)
{
    if (::linkat(fd, "", folder.Descriptor(), name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // Naming a descriptor takes a right only root has; its own /proc name leads to it too.
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, own, folder.Descriptor(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Removes what a killed rewrite left in the record's folder, which nobody else may change:
// files of root's (or this user's) with a name the rewrite spelt for its replacements (never
// one the user chose), each judged on a descriptor opened on it (never through a link) and
// removed only while its name still holds the very file judged. A run killed between making
// a first record from it and removing its name left it as the record's second name.
void RemoveLeftReplacements(const FolderHandle& folder, const std::string& name)
{
    int error = 0;
    const std::string prefix = RecordRewrite::TemporaryPrefix(name);
    const FolderHandle::Identity record = folder.IdentityOf(name);
    for (const std::string& entry : folder.EntryNames(error)) {
        if (entry.rfind(prefix, 0) != 0 || !IsRewritesSuffix(entry.substr(prefix.size())))
            continue;
        const int fd = ::openat(folder.Descriptor(), entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status = {};
        const bool judged = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                            && TrustedWay::EntryFault(status).isEmpty();
        const FolderHandle::Identity identity = {static_cast<uint64_t>(status.st_dev),
                                                 static_cast<uint64_t>(status.st_ino)};
        const bool ours = judged && (status.st_nlink == 1 || (status.st_nlink == 2 && identity == record));
        if (fd >= 0)
            ::close(fd);
        if (ours)
            folder.RemoveEntry(entry, identity);
    }
}

// Gives the named replacement the record's name where there is no record, and never over one
// made meanwhile. Where the file system refuses the rename's flag for that (NFS, FUSE: EINVAL),
// a second name made by link, which fails as well where the name is taken, does the same; the
// replacement's own name then goes. False, with errno set, where it is not done.
bool NameFirstRecord(const FolderHandle& folder, const std::string& named, const std::string& name)
{
    if (::renameat2(folder.Descriptor(), named.c_str(), folder.Descriptor(), name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    if (::linkat(folder.Descriptor(), named.c_str(), folder.Descriptor(), name.c_str(), 0) != 0)
        return false;
    ::unlinkat(folder.Descriptor(), named.c_str(), 0);
    return true;
}

} // namespace

RecordRewrite::RecordRewrite(const QString& path) : path_(path)
{
}

void RecordRewrite::Drop(const QString& group)
{
    dropped_.append(group);
}

void RecordRewrite::Set(const QString& group, const QList<QPair<QString, QString>>& values)
{
    Drop(group);
    for (const auto& value : values)
        added_.append({group + QLatin1Char('/') + value.first, value.second});
}

void RecordRewrite::SetValue(const QString& key, const QString& text)
{
    droppedValues_.append(key);
    added_.append({key, text});
}

std::string RecordRewrite::TemporaryPrefix(const std::string& name)
{
    return "." + name + ".rewrite-";
}

std::string RecordRewrite::TemporaryName(const std::string& name)
{
    return TemporaryPrefix(name) + RandomSuffix();
}

bool RecordRewrite::IsDropped(const QString& key) const
{
    if (droppedValues_.contains(key))
        return true;
    for (const QString& group : dropped_) {
        if (key.startsWith(group + QLatin1Char('/')))
            return true;
    }
    return false;
}

QByteArray RecordRewrite::Changed(const QByteArray& bytes) const
{
    // The lines that go, and where the first of each section ends: the new values go there.
    std::vector<std::pair<int, int>> dropped;
    QHash<QString, int> sectionEnds;
    IniFormat::Reader reader(bytes);
    IniFormat::Line line;
    QString section;
    bool inFirst = false;
    while (reader.Next(line)) {
        if (line.IsSection(bytes)) {
            section = IniFormat::SectionPrefix(bytes, line);
            inFirst = !sectionEnds.contains(section);
        } else if (line.keyEnd >= 0 && IsDropped(section + IniFormat::UnescapedKey(bytes, line.start, line.keyEnd))) {
            dropped.push_back({line.start, IniFormat::PastLineBreak(bytes, line.end)});
        }
        if (inFirst)
            sectionEnds[section] = IniFormat::PastLineBreak(bytes, line.end);
    }
    // The new lines, by where they go; those of a section the file lacks go into a new one at
    // its end.
    std::map<int, QByteArray> inserted;
    QByteArray appended;
    for (const auto& value : added_) {
        const QPair<QString, QString> parts = SectionAndRest(value.first);
        const QByteArray text = IniFormat::EscapedKey(parts.second) + '=' + IniFormat::EscapedValue(value.second) + '\n';
        const QString prefix = parts.first + QLatin1Char('/');
        if (sectionEnds.contains(prefix)) {
            inserted[sectionEnds.value(prefix)] += text;
        } else {
            const QByteArray header = '[' + IniFormat::EscapedKey(parts.first) + "]\n";
            if (!appended.contains(header))
                appended += (appended.isEmpty() ? QByteArray() : QByteArray("\n")) + header;
            appended += text;
        }
    }
    QByteArray changed;
    int copied = 0;
    auto drop = dropped.begin();
    const auto copyUpTo = [&](int end) {
        while (copied < end) {
            if (drop != dropped.end() && drop->first < end) {
                changed.append(bytes.constData() + copied, drop->first - copied);
                copied = drop->second;
                ++drop;
            } else {
                changed.append(bytes.constData() + copied, end - copied);
                copied = end;
            }
        }
    };
    for (const auto& lines : inserted) {
        copyUpTo(lines.first);
        if (!changed.isEmpty() && !changed.endsWith('\n'))
            changed += '\n';
        changed += lines.second;
    }
    copyUpTo(bytes.size());
    if (!appended.isEmpty()) {
        if (!changed.isEmpty())
            changed += changed.endsWith('\n') ? "\n" : "\n\n";
        changed += appended;
    }
    return changed;
}

bool RecordRewrite::Replace()
{
    why_.clear();
    const QByteArray encoded = QFile::encodeName(path_);
    const int slash = encoded.lastIndexOf('/');
    const std::string name = encoded.mid(slash + 1).toStdString();
    QString refusal;
    const FolderHandle folder = TrustedWay::Open(encoded.left(slash).toStdString(), refusal);
    // What a killed run left beside the record goes with the next run, whether or not that
    // one has anything to change.
    if (!HasChanges()) {
        if (folder.IsOpen())
            RemoveLeftReplacements(folder, name);
        return true;
    }
    if (!folder.IsOpen()) {
        why_ = refusal.isEmpty() ? ErrorText(folder.Error()) : refusal;
        return false;
    }
    RemoveLeftReplacements(folder, name);
    const int fd = ::openat(folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // No record yet: the new one is all the changes, this process's, readable by all.
    const bool first = fd < 0 && errno == ENOENT;
    struct stat status = {};
    status.st_uid = ::geteuid();
    status.st_gid = ::getegid();
    status.st_mode = S_IFREG | 0644;
    QByteArray bytes;
    const bool read = first
                      || (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                          && TrustedWay::EntryFault(status).isEmpty() && ReadAll(fd, status.st_size, bytes));
    const int readError = errno;
    if (fd >= 0)
        ::close(fd);
    if (!read) {
        why_ = fd < 0 ? ErrorText(readError) : QStringLiteral("it is not a file of root's that can be read whole");
        return false;
    }
    const QByteArray changed = Changed(bytes);
    if (changed == bytes && !first)
        return true;
    std::string named;
    const int replacement = NewFile(folder, name, named);
    if (replacement < 0) {
        why_ = ErrorText(errno);
        return false;
    }
    // The replacement is what the record was, but for its bytes: whose it is and who may read it.
    bool done = FileBytes::WriteAll(replacement, changed) && ::fchown(replacement, status.st_uid, status.st_gid) == 0
                && ::fchmod(replacement, status.st_mode & 07777) == 0 && ::fsync(replacement) == 0;
    if (done && named.empty()) {
        named = TemporaryName(name);
        done = Name(replacement, folder, named);
        if (!done)
            named.clear();
    }
    int error = errno;
    ::close(replacement);
    // Only the record that was read is replaced: one written in its place meanwhile stays; so
    // does one made meanwhile where there was none.
    const FolderHandle::Identity readOne = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    if (done && !first && folder.IdentityOf(name) != readOne) {
        done = false;
        error = EAGAIN;
    }
    if (done
        && (first ? NameFirstRecord(folder, named, name)
                  : ::renameat(folder.Descriptor(), named.c_str(), folder.Descriptor(), name.c_str()) == 0)) {
        ::fsync(folder.Descriptor());
        return true;
    }
    if (done)
        error = errno;
    if (!named.empty())
        ::unlinkat(folder.Descriptor(), named.c_str(), 0);
    why_ = error == EAGAIN || (first && error == EEXIST) ? QStringLiteral("it was replaced while it was being rewritten")
                                                          : ErrorText(error);
    return false;
}

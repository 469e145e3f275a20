/*
 * Takes one product out of a per-user ini store of shared components and works out which files no
 * other product still lists. Load reads the store into bytes_, RemoveProduct decides, the
 * candidate queries and ForEachFileNotInstalled answer from that decision, and Save writes it;
 * they have to be called in that order. The entries are not held in memory: each pass parses
 * bytes_ again through ForEachEntry. FateOf serves both the decision and the writing, so the two
 * cannot differ.
 */
#include "uninstaller/user/SharedComponentList.h"

#include <QFile>
#include <algorithm>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/files/FileBytes.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

// The closing slash matters: matching and cutting by this prefix leaves just what lies below the
// group.
const QString Group = QStringLiteral("Quindle 3/");
// Whose values the older layout's are.
const QString OlderLayoutOwner = QStringLiteral("Tessary 3");
const char* const StoreFolder = "/Brevane";
const char* const StoreName = "Shared Components.conf";

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SharedComponentList::SharedComponentList(const QString& settingsFolder) : settingsFolder_(settingsFolder)
{
}

QString SharedComponentList::FilePath() const
{
    return settingsFolder_ + QLatin1String(StoreFolder) + QLatin1Char('/') + QLatin1String(StoreName);
}

SharedComponentList::Loaded SharedComponentList::Refuse(const QString& reason)
{
    refusal_ = reason;
    return Loaded::Refused;
}

SharedComponentList::Loaded SharedComponentList::Load()
{
    // An empty or relative settings folder counts as no store, so nothing is looked up from the
    // working directory.
    if (!settingsFolder_.startsWith(QLatin1Char('/')))
        return Loaded::Missing;
    const std::string folder = QFile::encodeName(settingsFolder_ + QLatin1String(StoreFolder)).toStdString();
    // Root works only where nobody else can change the way; a user's own process works with
    // that user's rights, wherever the user's folders lead.
    QString refusal;
    folder_ = ::geteuid() == 0 ? TrustedWay::Open(folder, refusal) : FolderHandle::Open(folder);
    if (!refusal.isEmpty())
        return Refuse(refusal);
    // A way that does not exist means there is no list; another error refuses, since a list may be
    // there unread.
    if (!folder_.IsOpen())
        return folder_.Error() == ENOENT || folder_.Error() == ENOTDIR ? Loaded::Missing : Refuse(ErrorText(folder_.Error()));
    // Opened through the folder's handle, so the file comes from the very folder opened above.
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps a FIFO from blocking the open.
    // WriteBack uses the same handle.
    const int fd = ::openat(folder_.Descriptor(), StoreName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Loaded::Missing;
        return Refuse(errno == ELOOP ? QStringLiteral("it is a link") : ErrorText(errno));
    }
    const bool read = ReadWhole(fd);
    ::close(fd);
    // ReadWhole has already set refusal_.
    if (!read)
        return Loaded::Refused;
    IniFormat::Reader reader(bytes_);
    utf8_ = reader.IsUtf8();
    IniFormat::Line line;
    int lines = 0;
    // Counts the lines once, before the later passes go over them several times; exactly MostLines
    // is still accepted.
    while (reader.Next(line)) {
        if (++lines > MostLines)
            return Refuse(QStringLiteral("it holds more than %1 lines, far more than a list of shared components")
                              .arg(MostLines));
    }
    return Loaded::Read;
}

bool SharedComponentList::ReadWhole(int fd)
{
    struct stat status = {};
    // Asked of the open descriptor, not the path, so the answer is about the file that is then
    // read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refusal_ = QStringLiteral("it is not a file");
        return false;
    }
    if (::geteuid() == 0 && !TrustedWay::EntryFault(status).isEmpty()) {
        refusal_ = QStringLiteral("it ") + TrustedWay::EntryFault(status);
        return false;
    }
    const QString tooLarge = QStringLiteral("it is larger than %1 MiB, far more than a list of shared components")
                                 .arg(MostBytes / (1024 * 1024));
    // Comes before the reserve below, so a huge size is refused without asking for the memory.
    if (status.st_size > MostBytes) {
        refusal_ = tooLarge;
        return false;
    }
    // Keeps the read and write bits alone; WriteBack creates the new file with them.
    mode_ = status.st_mode & 0666;
    bytes_.clear();
    bytes_.reserve(static_cast<int>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            refusal_ = ErrorText(errno);
            return false;
        }
        if (count == 0)
            return true;
        // The file may grow while it is read: no more than the bound is taken.
        if (bytes_.size() + count > MostBytes) {
            refusal_ = tooLarge;
            return false;
        }
        bytes_.append(buffer, static_cast<int>(count));
    }
}

// Visits the group's entries in file order, which WriteChanged needs to copy the text between
// them. Roles depend on product_, so that has to be set first, and an entry's offsets hold only
// while bytes_ is unchanged.
template <typename Visit> void SharedComponentList::ForEachEntry(const Visit& visit) const
{
    IniFormat::Reader reader(bytes_);
    IniFormat::Line line;
    QString section;
    while (reader.Next(line)) {
        if (line.IsSection(bytes_)) {
            section = IniFormat::SectionPrefix(bytes_, line);
            continue;
        }
        // Only a key of a section that can hold the group is read at all.
        if (line.keyEnd < 0 || !(section.startsWith(Group) || Group.startsWith(section)))
            continue;
        // The group may be split between section and key, so both are joined before the test
        // against the whole group.
        const QString key = section + IniFormat::UnescapedKey(bytes_, line.start, line.keyEnd);
        if (!key.startsWith(Group) || key.size() == Group.size())
            continue;
        Entry entry;
        entry.line = line;
        entry.section = section;
        // With "Quindle 3/Tessary 3/Foo", below is "Tessary 3/Foo": one slash, so a direct value
        // Foo of subkey "Tessary 3". With "Quindle 3/Foo" there is no slash, so Foo is a value of
        // the older layout. A second slash makes the entry a deeper one, which counts as nobody's
        // file.
        const QString below = key.mid(Group.size());
        const int slash = below.indexOf(QLatin1Char('/'));
        const QString subkey = below.left(slash);
        const bool direct = slash >= 0 && below.indexOf(QLatin1Char('/'), slash + 1) < 0;
        if (slash < 0) {
            entry.role = Role::OlderValue;
            entry.name = below;
        } else if (subkey == product_) {
            entry.role = direct ? Role::OwnValue : Role::OwnDeeper;
        } else {
            entry.role = direct ? Role::OtherValue : Role::Other;
        }
        // A value of the older layout's owner may be one a moved value takes the place of.
        if (direct && subkey == OlderLayoutOwner)
            entry.name = below.mid(slash + 1);
        visit(entry);
    }
}

// True for an owner's value whose name an older value also has: the older one wins. Nothing is
// replaced until RemoveProduct has filled moved_.
bool SharedComponentList::Replaced(const Entry& entry) const
{
    return entry.role != Role::OlderValue && !entry.name.isEmpty() && moved_.contains(entry.name);
}

bool SharedComponentList::IsOwn(const Entry& entry) const
{
    const bool olderValuesAreOwn = product_ == OlderLayoutOwner;
    return !Replaced(entry) && (entry.role == Role::OwnValue || (entry.role == Role::OlderValue && olderValuesAreOwn));
}

// The mirror of IsOwn. Deeper keys are neither own nor others', so they neither claim a file nor
// keep one in use.
bool SharedComponentList::IsOthers(const Entry& entry) const
{
    const bool olderValuesAreOwn = product_ == OlderLayoutOwner;
    return !Replaced(entry) && (entry.role == Role::OtherValue || (entry.role == Role::OlderValue && !olderValuesAreOwn));
}

// Removing any product but the older layout's owner also moves the older values: "Quindle 3/Foo"
// becomes "Quindle 3/Tessary 3/Foo", and a value already there goes, so the key does not end up
// twice.
SharedComponentList::Fate SharedComponentList::FateOf(const Entry& entry) const
{
    const bool olderValuesAreOwn = product_ == OlderLayoutOwner;
    if (entry.role == Role::OlderValue)
        return olderValuesAreOwn ? Fate::Goes : Fate::Moves;
    if (entry.role == Role::OwnValue || entry.role == Role::OwnDeeper || Replaced(entry))
        return Fate::Goes;
    return Fate::Stays;
}

// Two 32-bit hashes with different seeds make one 64-bit number, kept in place of the path. Equal
// paths give equal numbers; a chance match of different paths can only make a file look in use, so
// it is kept rather than removed.
quint64 SharedComponentList::Fingerprint(const QString& text)
{
    return (quint64(qHash(text, 0x9e3779b9u)) << 32) | qHash(text, 0x7f4a7c15u);
}

// The vector has to be in ascending order; RemoveProduct sorts both of those it is used with.
bool SharedComponentList::Holds(const std::vector<quint64>& sorted, quint64 fingerprint)
{
    return std::binary_search(sorted.begin(), sorted.end(), fingerprint);
}

void SharedComponentList::RemoveProduct(const QString& product, const QStringList& candidates)
{
    // Set before the first pass, as ForEachEntry gives roles by it.
    product_ = product;
    // Which older values take the place of one of their owner's: there are seldom any of
    // the owner's, so the names held are few.
    QSet<QString> ownersNames;
    ForEachEntry([&](const Entry& entry) {
        if (entry.role != Role::OlderValue && !entry.name.isEmpty())
            ownersNames.insert(entry.name);
    });
    // Has to be complete before the passes below, since IsOwn, IsOthers and FateOf all consult it
    // through Replaced.
    moved_.clear();
    if (!ownersNames.isEmpty()) {
        ForEachEntry([&](const Entry& entry) {
            if (entry.role == Role::OlderValue && ownersNames.contains(entry.name))
                moved_.insert(entry.name);
        });
    }
    candidateList_ = candidates;
    candidates_.clear();
    for (int i = 0; i < candidates.size(); ++i)
        candidates_.insert(candidates.at(i), i);
    candidateIsOwn_.assign(static_cast<size_t>(candidates.size()), false);
    candidateInUse_.assign(static_cast<size_t>(candidates.size()), false);
    std::vector<quint64> own;
    changes_ = false;
    ForEachEntry([&](const Entry& entry) {
        // Noted before the text is looked at: an entry without a path still has to leave the
        // store.
        changes_ = changes_ || FateOf(entry) != Fate::Stays;
        const QString text = IsOwn(entry) ? TextOf(entry) : QString();
        if (text.isEmpty())
            return;
        own.push_back(Fingerprint(text));
        const auto candidate = candidates_.constFind(text);
        if (candidate != candidates_.constEnd())
            candidateIsOwn_[static_cast<size_t>(*candidate)] = true;
    });
    std::sort(own.begin(), own.end());
    // Paths compare with case; only the product's own and the candidates are looked for
    // among the others'.
    inUse_.clear();
    // A pass of its own, because another product's entry may stand before the own one it shares a
    // path with; own has to be complete and sorted by now.
    ForEachEntry([&](const Entry& entry) {
        if (!IsOthers(entry))
            return;
        const QString text = TextOf(entry);
        const quint64 fingerprint = Fingerprint(text);
        if (Holds(own, fingerprint))
            inUse_.push_back(fingerprint);
        const auto candidate = candidates_.constFind(text);
        // Marked even where the product itself does not list the candidate, so CandidateInUse can
        // be true for a file that was never its own.
        if (candidate != candidates_.constEnd())
            candidateInUse_[static_cast<size_t>(*candidate)] = true;
    });
    std::sort(inUse_.begin(), inUse_.end());
}

// With /a and /b listed by the product and /b by another too, /a goes and /b stays. An index out
// of range, or a call before RemoveProduct, gives false.
bool SharedComponentList::CandidateGoes(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < candidateIsOwn_.size() && candidateIsOwn_[static_cast<size_t>(i)]
           && !Holds(inUse_, Fingerprint(candidateList_.at(i)));
}

bool SharedComponentList::CandidateInUse(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < candidateInUse_.size() && candidateInUse_[static_cast<size_t>(i)];
}

// Covers paths the product listed that are not among the candidates. A path listed under two
// values is visited twice.
void SharedComponentList::ForEachFileNotInstalled(const std::function<void(const QString& file)>& visit) const
{
    ForEachEntry([&](const Entry& entry) {
        const QString text = IsOwn(entry) ? TextOf(entry) : QString();
        if (!text.isEmpty() && !candidates_.contains(text) && !Holds(inUse_, Fingerprint(text)))
            visit(text);
    });
}

bool SharedComponentList::Save()
{
    // With nothing to change the file is not touched at all.
    return !changes_ || WriteBack();
}

bool SharedComponentList::WriteChanged(int fd) const
{
    // Small pieces are gathered, long runs of the file written from where they lie: no
    // second copy of the file is held.
    constexpr int Gathered = 64 * 1024;
    QByteArray piece;
    bool written = true;
    const auto write = [&](const char* bytes, int size) {
        if (!written)
            return;
        // Gathered bytes go out before a run that would overfill them, so a long run written
        // directly still lands in its right place.
        if (piece.size() + size > Gathered) {
            written = FileBytes::WriteAll(fd, piece);
            piece.clear();
        }
        if (size > Gathered)
            written = written && FileBytes::WriteAll(fd, QByteArray::fromRawData(bytes, size));
        else
            piece.append(bytes, size);
    };
    // The offset in bytes_ up to which the old text has been written or dropped. Entries that stay
    // do not move it, so they go out with the next run.
    int copied = 0;
    ForEachEntry([&](const Entry& entry) {
        const Fate fate = FateOf(entry);
        if (fate == Fate::Stays)
            return;
        write(bytes_.constData() + copied, entry.line.start - copied);
        if (fate == Fate::Moves) {
            const QString key = Group + OlderLayoutOwner + QLatin1Char('/') + entry.name;
            // The section's header stays, so its part is cut off the new key: under "Quindle 3/"
            // that leaves "Tessary 3/Foo".
            const QByteArray escaped = IniFormat::EscapedKey(key.mid(entry.section.size()));
            write(escaped.constData(), escaped.size());
            // Only the key is replaced; copying resumes at its end, so the value keeps its exact
            // bytes.
            copied = entry.line.keyEnd;
        } else {
            // The line break goes with the line, so no empty line is left.
            copied = IniFormat::PastLineBreak(bytes_, entry.line.end);
        }
    });
    write(bytes_.constData() + copied, bytes_.size() - copied);
    return written && FileBytes::WriteAll(fd, piece);
}

bool SharedComponentList::WriteBack()
{
    // The new file is made beside the store under a name nobody else can have taken, then
    // renamed over it: readers see the old store or the new one, never half of it.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = std::string(".") + StoreName + "." + std::to_string(QRandomGenerator::system()->generate64());
        fd = ::openat(folder_.Descriptor(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode_);
        // Only a name already taken is worth another try; other errors would come back.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        refusal_ = ErrorText(errno);
        return false;
    }
    // The data is flushed to disk before the rename, so that a crash does not leave the store's
    // name on an unwritten file.
    const bool written = WriteChanged(fd) && ::fsync(fd) == 0;
    // Saved here because close may change errno.
    const int writeError = errno;
    ::close(fd);
    if (written && ::renameat(folder_.Descriptor(), temporary.c_str(), folder_.Descriptor(), StoreName) == 0)
        return true;
    // On failure the new file is deleted and the old store stays as it was.
    refusal_ = ErrorText(written ? errno : writeError);
    ::unlinkat(folder_.Descriptor(), temporary.c_str(), 0);
    return false;
}

#include "uninstaller/removal/DeletionGuard.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/ways/FollowedWay.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/files/MountTable.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

using Components = DeletionGuard::Components;
using Kind = FolderHandle::Kind;

// The product's own folders are <prefix>/<kind>/<owner>/<product>: programs and
// libraries, shared data; the publisher's folders and the maker's.
const char* const OwnFolderKinds[] = {"lib", "share"};
const char* const OwnFolderOwners[] = {"Caskel", "Brevane"};

// Where installs before the shared data moved beside the program kept it, in the program
// folder, and linked the shared data folder to.
const char* const OlderDataFolder = "data";

std::string Bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

bool IsOneOf(const std::string& name, const char* const (&names)[2])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* candidate) { return name == candidate; });
}

// Walks the "/"-separated parts of a path onto parts, passing over empty and "." parts.
// A ".." part climbs back one part when mayClimb allows it and there is one to climb
// back; otherwise it ends the walk, which fails.
bool Walk(const std::string& path, Components& parts, bool mayClimb)
{
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!mayClimb || parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return true;
}

// The parts of a path; nothing when a part is "..", which the caller refuses.
bool SplitWithoutClimbing(const std::string& path, Components& parts)
{
    parts.clear();
    return Walk(path, parts, false);
}

std::string Joined(const Components& components)
{
    std::string joined;
    for (const std::string& part : components)
        joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

bool StartsWith(const Components& components, const Components& start)
{
    return components.size() >= start.size() && std::equal(start.begin(), start.end(), components.begin());
}

DeletionGuard::Verdict Refusal(const QString& reason)
{
    DeletionGuard::Verdict verdict;
    verdict.outcome = DeletionGuard::Outcome::Refused;
    verdict.refusal = reason;
    return verdict;
}

Kind KindIn(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return Kind::Link;
    return S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
}

// The verdict on what lies below a folder that could not be opened on the way to it.
DeletionGuard::Verdict Unreachable(const FolderHandle& folder)
{
    switch (folder.Error()) {
    case ENOENT:
    case ENOTDIR:
        return DeletionGuard::Verdict(); // nothing there
    case ELOOP:
        return Refusal(QStringLiteral("it is reached through a link")); // one swapped in after the look
    default:
        // Never taken for "nothing there": the uninstall would claim to have removed it.
        return Refusal(QStringLiteral("the folder that holds it cannot be opened: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(folder.Error()))));
    }
}

// The verdict on an entry whose status could not be read (error): what is not there is
// nothing to delete, but a folder this process may not search (opened for its place alone)
// hides what it holds, and that is never taken for "nothing there".
DeletionGuard::Verdict Unlooked(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return DeletionGuard::Verdict();
    return Refusal(QStringLiteral("the folder that holds it cannot be opened: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(error))));
}

// Why a way that passes no folder of the program folder's may still end in it, or pass a link
// in it: the folder it ends in, or one that holds a link on it, lies on another mount of the
// file system the program folder lies on (a folder of it bound onto a second place). Within one
// mount the folders a way holds are the very folders above its end, but not across a second
// mount of the same file system. Empty when no such folder is on the way.
QString AnotherMountOf(const FolderHandle::FileSystem& program, const FollowedWay& way)
{
    std::vector<FollowedWay::Steps> ways = {way.folders};
    for (const FollowedWay::Link& link : way.links)
        ways.emplace_back(link.begin(), link.end() - 1);
    for (const FollowedWay::Steps& folders : ways) {
        const FolderHandle::FileSystem& found = folders.back().fileSystem;
        if (found.device == program.device && !found.IsSame(program))
            return QStringLiteral("'%1' on the way lies on another mount of the file system the program folder lies "
                                  "on, through which it may lead into the program folder")
                .arg(QFile::decodeName(QByteArray::fromStdString(FollowedWay::PathOf(folders))));
    }
    return QString();
}

} // namespace

DeletionGuard::DeletionGuard(const InstallationRecord& record) : product_(Bytes(record.product))
{
    Components prefix;
    const std::string prefixText = Bytes(record.prefix);
    // A prefix of "/" would make every file of the system one "below the prefix".
    if (prefixText.rfind('/', 0) != 0 || !SplitWithoutClimbing(prefixText, prefix) || prefix.empty()
        || product_.empty())
        return;
    prefixComponents_ = prefix;
    prefix_ = "/" + Joined(prefix);
    for (const QString& file : record.files) {
        QString refusal;
        const Components components = BelowPrefix(file, refusal);
        if (components.empty()) {
            NoteIfOutOfReach(file, false);
            continue;
        }
        const bool isNew = manifest_.insert(Joined(components)).second;
        if (isNew && !IsOwnFolder(components) && !IsInOwnFolder(components))
            listedOutside_.append(file);
        if (isNew && IsInSharedDataFolder(components))
            listedInSharedData_.append(file);
        deepestListed_ = std::max(deepestListed_, components.size());
        if (record.identities.contains(file))
            identities_[Joined(components)] = record.identities.value(file);
    }
    for (const QString& folder : record.folders) {
        QString refusal;
        const Components components = BelowPrefix(folder, refusal);
        if (components.empty())
            NoteIfOutOfReach(folder, true);
        // No install makes the shared data folder or one in it: whatever stands there is the
        // user's, even when empty.
        if (!components.empty() && std::find(foldersMade_.begin(), foldersMade_.end(), components) == foldersMade_.end()
            && !IsInSharedDataFolder(components) && components != SharedDataComponents())
            foldersMade_.push_back(components);
    }
    std::stable_sort(foldersMade_.begin(), foldersMade_.end(),
                     [](const Components& a, const Components& b) { return a.size() > b.size(); });
    hasManifest_ = record.HasManifest();
    keepsIdentities_ = record.KeepsIdentities();
}

QStringList DeletionGuard::FoldersMade() const
{
    QStringList folders;
    for (const Components& components : foldersMade_)
        folders.append(QFile::decodeName(QByteArray::fromStdString(Joined(components))));
    return folders;
}

QString DeletionGuard::SharedDataFolder() const
{
    if (prefix_.empty())
        return QString();
    return QFile::decodeName(QByteArray::fromStdString(prefix_ + "/share/Caskel/" + product_));
}

bool DeletionGuard::IsInSharedDataFolder(const QString& path) const
{
    QString refusal;
    const Components components = BelowPrefix(path, refusal);
    return !components.empty() && (IsInSharedDataFolder(components) || components == SharedDataComponents());
}

QStringList DeletionGuard::ListedInSharedDataFolder() const
{
    return listedInSharedData_;
}

void DeletionGuard::NoteIfOutOfReach(const QString& path, bool folder)
{
    Components parts;
    const std::string bytes = Bytes(path);
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return;
    const bool climbs = !SplitWithoutClimbing(bytes, parts);
    // Where it lies as the text climbs, part by part: a ".." at "/" stays there, as the system
    // keeps it.
    parts.clear();
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..") && !parts.empty())
            parts.pop_back();
        else if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."))
            parts.push_back(Bytes(part));
    }
    if (!StartsWith(prefixComponents_, parts)
        && std::none_of(outOfReach_.begin(), outOfReach_.end(),
                        [&](const PlaceOutOfReach& place) { return place.path == path; }))
        outOfReach_.push_back({path, folder, climbs});
}

QString DeletionGuard::PathBelowPrefix(const Components& components) const
{
    return QFile::decodeName(QByteArray::fromStdString(prefix_ + "/" + Joined(components)));
}

QString DeletionGuard::Prefix() const
{
    return QFile::decodeName(QByteArray::fromStdString(prefix_));
}

DeletionGuard::Verdict DeletionGuard::Locate(const std::string& root, const Components& components,
                                             bool stayOnRootsMount)
{
    Verdict verdict;
    QString refusal;
    FolderHandle folder = TrustedWay::Open(root, refusal);
    if (!refusal.isEmpty())
        return Refusal(refusal);
    const FolderHandle::FileSystem rootsMount = folder.FileSystemOf(std::string());
    std::string place = root;
    for (size_t i = 0; i + 1 < components.size() && folder.IsOpen(); ++i) {
        const Kind kind = folder.KindOf(components[i]);
        if (kind == Kind::Missing)
            return Unlooked(errno);
        if (kind == Kind::Link) {
            // What lies behind a link lies elsewhere: no place the installation laid out, and
            // nothing there is looked at. Where nothing stands there as the system finds the
            // place, nothing stays; what does may be what the install wrote through the link.
            std::string path = root;
            for (const std::string& component : components)
                path += "/" + component;
            if (!FollowedWay::SomethingAt(path))
                return verdict;
            Verdict behindALink = Refusal(QStringLiteral("it is reached through a link"));
            behindALink.notTheInstallations = true;
            behindALink.unseen = true;
            return behindALink;
        }
        if (kind != Kind::Folder)
            return verdict; // nothing can lie below a file or what is not there
        folder = folder.Subfolder(components[i]);
        place += "/" + components[i];
        const QString fault = folder.IsOpen() ? TrustedWay::FolderFault(folder) : QString();
        if (!fault.isEmpty())
            return Refusal(TrustedWay::OnTheWay(place, fault));
        // A mount made on the way after FindMounts looked hides what the installation put
        // below it as well.
        const QString mount = stayOnRootsMount && folder.IsOpen()
                                  ? TrustedWay::MountFault(folder.FileSystemOf(std::string()), rootsMount)
                                  : QString();
        if (!mount.isEmpty())
            return Refusal(
                QStringLiteral("it lies below '%1': %2").arg(QFile::decodeName(QByteArray::fromStdString(place)), mount));
    }
    if (!folder.IsOpen())
        return Unreachable(folder);
    struct stat status = {};
    if (components.empty())
        return verdict;
    if (!folder.StatusOf(components.back(), status))
        return Unlooked(errno);
    verdict.kind = KindIn(status);
    const QString owner = TrustedWay::EntryFault(status);
    if (!owner.isEmpty())
        return Refusal(QStringLiteral("it ") + owner);
    verdict.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    if (verdict.kind == Kind::Folder) {
        // The folder is opened once, here, and judged as opened: what removes it is handed
        // this descriptor.
        verdict.entry = folder.Subfolder(components.back());
        if (!verdict.entry.IsOpen())
            return Unreachable(verdict.entry);
        if (verdict.entry.IdentityOf(std::string()) != verdict.identity)
            return Refusal(QStringLiteral("it was replaced while it was being judged"));
        const QString fault = TrustedWay::FolderFault(verdict.entry);
        if (!fault.isEmpty())
            return Refusal(QStringLiteral("it ") + fault);
    }
    verdict.outcome = Outcome::Allowed;
    verdict.folder = std::move(folder);
    verdict.name = components.back();
    return verdict;
}

DeletionGuard::Verdict DeletionGuard::CheckBelow(const QString& folder, const QString& relativePath,
                                                 bool stayOnFoldersMount)
{
    Components components;
    if (relativePath.contains(QChar(0)) || !SplitWithoutClimbing(Bytes(relativePath), components))
        return Refusal(QStringLiteral("it does not lie below %1").arg(folder));
    return Locate(Bytes(folder), components, stayOnFoldersMount);
}

Components DeletionGuard::BelowPrefix(const QString& path, QString& refusal) const
{
    Components components;
    // A refusal of an earlier path, in a caller's loop, says nothing of this one.
    refusal.clear();
    if (path.contains(QChar(0)))
        refusal = QStringLiteral("it is not a valid path");
    else if (!path.startsWith(QLatin1Char('/')))
        refusal = QStringLiteral("it is not an absolute path");
    else if (!SplitWithoutClimbing(Bytes(path), components))
        refusal = QStringLiteral("it contains \"..\"");
    else if (prefix_.empty())
        refusal = QStringLiteral("the installation record names no installation prefix");
    else if (components.size() <= prefixComponents_.size() || !StartsWith(components, prefixComponents_))
        refusal = QStringLiteral("it does not lie below the installation's prefix %1")
                      .arg(QFile::decodeName(QByteArray::fromStdString(prefix_)));
    if (!refusal.isEmpty())
        return Components();
    return Components(components.begin() + static_cast<std::ptrdiff_t>(prefixComponents_.size()), components.end());
}

DeletionGuard::Verdict DeletionGuard::Find(const QString& path, Components& components) const
{
    QString refusal;
    components = BelowPrefix(path, refusal);
    if (components.empty()) {
        // The installation lies below its prefix: nothing of it lies anywhere else.
        Verdict elsewhere = Refusal(refusal);
        elsewhere.notTheInstallations = true;
        return elsewhere;
    }
    if (const Components* mount = MountOver(components)) {
        Verdict hidden;
        hidden.outcome = Outcome::Hidden;
        if (mount->size() < components.size())
            hidden.refusal = HiddenBelow(PathBelowPrefix(*mount));
        return hidden;
    }
    return Locate(prefix_, components, true);
}

std::vector<DeletionGuard::Mount> DeletionGuard::FindMounts(const QStringList& places, const QStringList& trees)
{
    std::vector<Mount> found;
    QString refusal;
    FolderHandle top = prefix_.empty() ? FolderHandle() : TrustedWay::Open(prefix_, refusal);
    if (!top.IsOpen())
        return found;
    const FolderHandle::FileSystem prefixMount = top.FileSystemOf(std::string());
    // A mount deep in a tree that no recorded place passes through is found where the system
    // says it is, and judged like any other place on the way there.
    QStringList looked = places;
    for (const QString& tree : trees) {
        if (!tree.isEmpty())
            for (const std::string& point : MountTable::PointsBelow(Bytes(QDir::cleanPath(tree))))
                looked.append(QFile::decodeName(QByteArray::fromStdString(point)));
    }
    std::vector<Components> sorted;
    for (const QString& place : looked) {
        const Components components = BelowPrefix(place, refusal);
        if (!components.empty())
            sorted.push_back(components);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The folders open on the way to the current place: way[i] holds the folder at its first
    // i components. Places in order share the start of their ways.
    std::vector<FolderHandle> way;
    way.push_back(std::move(top));
    Components opened;
    for (const Components& place : sorted) {
        if (MountOver(place))
            continue;
        size_t common = 0;
        while (common < opened.size() && common < place.size() && opened[common] == place[common])
            ++common;
        way.resize(common + 1);
        opened.resize(common);
        for (size_t i = common; i < place.size(); ++i) {
            const FolderHandle& folder = way.back();
            const Kind kind = folder.KindOf(place[i]);
            if (kind == Kind::Missing)
                break;
            const FolderHandle::FileSystem fileSystem = folder.FileSystemOf(place[i]);
            const QString fault = TrustedWay::MountFault(fileSystem, prefixMount);
            if (!fault.isEmpty()) {
                mounts_.emplace_back(place.begin(), place.begin() + static_cast<std::ptrdiff_t>(i + 1));
                mountsFound_.push_back(fileSystem);
                found.push_back({PathBelowPrefix(mounts_.back()), fault});
                break;
            }
            if (kind != Kind::Folder || i + 1 == place.size())
                break;
            FolderHandle next = folder.Subfolder(place[i]);
            if (!next.IsOpen())
                break;
            way.push_back(std::move(next));
            opened.push_back(place[i]);
        }
    }
    return found;
}

const Components* DeletionGuard::MountOver(const Components& components) const
{
    for (const Components& mount : mounts_) {
        if (StartsWith(components, mount))
            return &mount;
    }
    return nullptr;
}

QString DeletionGuard::HiddenBelow(const QString& mount)
{
    return QStringLiteral("it lies below '%1', where another file system is mounted, which hides it").arg(mount);
}

QString DeletionGuard::MountAtOrAbove(const QString& path) const
{
    QString refusal;
    const Components components = BelowPrefix(path, refusal);
    const Components* mount = components.empty() ? nullptr : MountOver(components);
    return mount ? PathBelowPrefix(*mount) : QString();
}

DeletionGuard::Verdict DeletionGuard::CheckOwnFolder(const QString& path) const
{
    Components components;
    Verdict verdict = Find(path, components);
    if (verdict.outcome != Outcome::Allowed)
        return verdict;
    if (!IsOwnFolder(components))
        return Refusal(QStringLiteral("it is not one of the product's own folders"));
    if (verdict.kind != Kind::Folder)
        return Verdict(); // a link in its place is not followed; it goes as a shortcut
    return verdict;
}

DeletionGuard::Verdict DeletionGuard::Judged(const QString& path, const Judge& judge) const
{
    Components components;
    Verdict verdict = Find(path, components);
    if (verdict.outcome != Outcome::Allowed)
        return verdict;
    bool notTheInstallations = false;
    const QString refusal = judge(components, verdict, notTheInstallations);
    if (refusal.isEmpty())
        return verdict;
    Verdict refused = Refusal(refusal);
    refused.notTheInstallations = notTheInstallations;
    return refused;
}

DeletionGuard::Verdict DeletionGuard::CheckFolderTree(const QString& path, const QString& ownerName) const
{
    return Judged(path, [&](const Components& components, const Verdict& verdict, bool& notTheInstallations) {
        notTheInstallations = true;
        if (verdict.kind == Kind::Link)
            return QStringLiteral("it is a link, not a folder");
        if (verdict.kind != Kind::Folder)
            return QStringLiteral("it is not a folder");
        // However a record names it, the shared data folder is the user's settings folder for
        // the prefix ~/.local, and a site's elsewhere: nothing in it goes.
        if (IsInSharedDataFolder(components) || components == SharedDataComponents())
            return QStringLiteral("it is the shared data folder, or lies in it, from which an uninstall never "
                                  "removes anything");
        if (IsOwnFolder(components))
            return QString();
        // Any other folder must be shown to be the installation's: named after its owner,
        // never a folder that holds the product's own ones, and holding only what the
        // installation wrote.
        if (!hasManifest_ || components.back() != Bytes(ownerName) || components.size() < 2
            || IsOwnFolderOrAbove(components))
            return QStringLiteral("it is not a folder the installation made");
        // Files of the installation's stay in it with the others.
        notTheInstallations = false;
        int listed = 0;
        if (!HoldsOnlyListedFiles(verdict.entry, components, listed) || listed == 0)
            return QStringLiteral("it holds files the installation did not write");
        return QString();
    });
}

DeletionGuard::Verdict DeletionGuard::CheckFile(const QString& path) const
{
    return Judged(path, [&](const Components& components, const Verdict& verdict, bool& notTheInstallations) {
        notTheInstallations = true;
        if (verdict.kind == Kind::Folder)
            return QStringLiteral("it is a folder, not a file");
        // Files are named by a store the user can write: lying in one of the product's
        // own folders is not enough, as those keep what the uninstall leaves on purpose.
        if (!IsListed(components))
            return QStringLiteral("the installation did not write it");
        return ChangedSinceInstalled(verdict, components, notTheInstallations);
    });
}

DeletionGuard::Verdict DeletionGuard::CheckShortcut(const QString& path) const
{
    return Judged(path, [&](const Components& components, const Verdict& verdict, bool& notTheInstallations) {
        notTheInstallations = true;
        if (verdict.kind != Kind::Link || !LeadsIntoOwnFolder(components, verdict.folder.LinkTarget(verdict.name)))
            return QStringLiteral("it is not a link the installation made");
        if (hasManifest_ && !IsListed(components))
            return QStringLiteral("the installation did not write it");
        return ChangedSinceInstalled(verdict, components, notTheInstallations);
    });
}

FolderHandle::Identity DeletionGuard::IdentityAt(const QString& path) const
{
    Components components;
    const Verdict verdict = Find(path, components);
    return verdict.outcome == Outcome::Allowed ? verdict.identity : FolderHandle::Identity();
}

bool DeletionGuard::IsOwnFolder(const Components& components) const
{
    return components.size() == 3 && IsOneOf(components[0], OwnFolderKinds)
           && IsOneOf(components[1], OwnFolderOwners) && components[2] == product_;
}

bool DeletionGuard::IsInOwnFolder(const Components& components) const
{
    return components.size() > 3 && IsOwnFolder(Components(components.begin(), components.begin() + 3));
}

DeletionGuard::Components DeletionGuard::SharedDataComponents() const
{
    return {"share", "Caskel", product_};
}

bool DeletionGuard::IsInSharedDataFolder(const Components& components) const
{
    return components.size() > 3 && StartsWith(components, SharedDataComponents());
}

bool DeletionGuard::IsOwnFolderOrAbove(const Components& components) const
{
    switch (components.size()) {
    case 1:
        return IsOneOf(components[0], OwnFolderKinds);
    case 2:
        return IsOneOf(components[0], OwnFolderKinds) && IsOneOf(components[1], OwnFolderOwners);
    default:
        return IsOwnFolder(components);
    }
}

bool DeletionGuard::IsListed(const Components& components) const
{
    return manifest_.count(Joined(components)) > 0;
}

QString DeletionGuard::ChangedSinceInstalled(const Verdict& verdict, const Components& components,
                                             bool& notTheInstallations) const
{
    QString left;
    notTheInstallations = false;
    if (StillInstalled(verdict.folder, verdict.name, components, &verdict.identity, &left))
        return QString();
    notTheInstallations = left.isEmpty();
    return left.isEmpty() ? QStringLiteral("it is no longer what the installation wrote")
                          : QStringLiteral("it ") + left;
}

bool DeletionGuard::StillInstalled(const FolderHandle& folder, const std::string& name,
                                   const Components& components, const FolderHandle::Identity* checked,
                                   QString* left) const
{
    // Files in the product's own folders go with their folder, but for those in the shared data
    // folder, which go never: there a file is the installation's only while it still is what the
    // install wrote.
    if ((identities_.empty() && !keepsIdentities_) || (IsInOwnFolder(components) && !IsInSharedDataFolder(components)))
        return true;
    const auto recorded = identities_.find(Joined(components));
    QString unread;
    return recorded != identities_.end()
           && FileIdentity::IsRecorded(folder, name, recorded->second, checked, left ? *left : unread);
}

bool DeletionGuard::IsInstallationsFile(const FolderHandle& folder, const std::string& name,
                                        const Components& components) const
{
    // Another's file was never the installation's, and is not read to find out; what is
    // read is the very entry judged.
    struct stat status = {};
    if (!folder.StatusOf(name, status) || !TrustedWay::EntryFault(status).isEmpty())
        return false;
    const FolderHandle::Identity judged(static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino));
    return StillInstalled(folder, name, components, &judged);
}

bool DeletionGuard::HoldsOnlyListedFiles(const FolderHandle& folder, const Components& components,
                                         int& listed) const
{
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0)
        return false;
    for (const std::string& name : names) {
        Components entry = components;
        entry.push_back(name);
        if (folder.KindOf(name) == Kind::Folder) {
            // A folder as deep as the deepest listed file can hold none: the walk never
            // goes further down a tree than the installation wrote, whatever its depth.
            // One that others may change holds nothing of the installation's, and is not
            // looked into.
            if (entry.size() >= deepestListed_)
                return false;
            const FolderHandle subfolder = folder.Subfolder(name);
            if (!TrustedWay::FolderFault(subfolder).isEmpty() || !HoldsOnlyListedFiles(subfolder, entry, listed))
                return false;
        } else if (IsListed(entry) && IsInstallationsFile(folder, name, entry)) {
            ++listed;
        } else {
            return false;
        }
    }
    return true;
}

bool DeletionGuard::HoldsWhatTheInstallDidNotWrite(const QString& path) const
{
    // Deeper than any tree an install writes, and few enough folders held open at once.
    constexpr int DeepestLooked = 64;
    Components components;
    const Verdict found = Find(path, components);
    if (found.outcome == Outcome::Missing)
        return false;
    return found.outcome != Outcome::Allowed || found.kind != Kind::Folder
           || !TrustedWay::FolderFault(found.entry).isEmpty()
           || !HoldsOnlyInstalledFiles(found.entry, components, DeepestLooked);
}

bool DeletionGuard::HoldsOnlyInstalledFiles(const FolderHandle& folder, const Components& components, int depth) const
{
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0 || depth <= 0)
        return false;
    for (const std::string& name : names) {
        Components entry = components;
        entry.push_back(name);
        if (folder.KindOf(name) == Kind::Folder) {
            const FolderHandle subfolder = folder.Subfolder(name);
            if (!TrustedWay::FolderFault(subfolder).isEmpty() || !HoldsOnlyInstalledFiles(subfolder, entry, depth - 1))
                return false;
        } else if (!IsListed(entry) || !IsInstallationsFile(folder, name, entry)) {
            return false;
        }
    }
    return true;
}

bool DeletionGuard::LeadsIntoOwnFolder(const Components& components, const std::string& target) const
{
    Components destination;
    return Destination(components, target, destination)
           && (IsOwnFolder(destination) || IsInOwnFolder(destination));
}

bool DeletionGuard::Destination(const Components& components, const std::string& target,
                                Components& destination) const
{
    if (target.empty())
        return false;
    if (target[0] == '/') {
        QString refusal;
        destination = BelowPrefix(QFile::decodeName(QByteArray::fromStdString(target)), refusal);
        return !destination.empty();
    }
    destination.assign(components.begin(), components.end() - 1);
    // Climbing above the prefix leaves the installation.
    return Walk(target, destination, true);
}

DeletionGuard::LinkedData DeletionGuard::SharedDataLinkedInto(const QString& programFolder) const
{
    LinkedData linked;
    // Only a program folder of the product's own, reached as everything removed is, is
    // removed: what the way leads to elsewhere is no step's to touch.
    Components components;
    const Verdict program = prefix_.empty() ? Verdict() : Find(programFolder, components);
    if (program.outcome != Outcome::Allowed || program.kind != Kind::Folder || !IsOwnFolder(components))
        return linked;
    const FollowedWay way = FollowedWay::Follow(Bytes(SharedDataFolder()));
    if (way.links.empty() && way.end != FollowedWay::End::Unfollowed)
        return linked; // a folder of its own, or nothing: no link leads anywhere
    const auto text = [](const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); };
    std::string below;
    const bool passes = way.end == FollowedWay::End::Folder && FollowedWay::Passes(way.folders, program.identity, below);
    if (passes) {
        linked.folder = text(FollowedWay::PathOf(way.folders));
        linked.wholeProgramFolder = below.empty();
        if (!below.empty())
            linked.programFolderEntries.push_back(below);
        for (const FollowedWay::Link& link : way.links) {
            linked.links.append(text(FollowedWay::PathOf(link)));
            if (FollowedWay::Passes(link, program.identity, below) && !below.empty())
                linked.programFolderEntries.push_back(below);
        }
    }
    if (way.end == FollowedWay::End::Unfollowed)
        linked.unproven = way.why;
    else if (!way.othersMayChange.isEmpty())
        linked.unproven = way.othersMayChange;
    else if (way.end == FollowedWay::End::Folder && !passes)
        linked.unproven = AnotherMountOf(program.entry.FileSystemOf(std::string()), way);
    if (!linked.unproven.isEmpty()) {
        // Where the earlier install's link led stays whole: the looks may lie there.
        if (program.entry.KindOf(OlderDataFolder) != Kind::Missing) {
            linked.data = QDir::cleanPath(programFolder) + QLatin1Char('/') + QLatin1String(OlderDataFolder);
            linked.programFolderEntries.push_back(OlderDataFolder);
        }
    }
    // The links on a way that keeps anything stay with it, or what they lead to could no
    // longer be reached.
    if (!linked.folder.isEmpty() || !linked.data.isEmpty()) {
        for (const FollowedWay::Link& link : way.links)
            linked.linkIdentities.push_back(link.back().identity);
    }
    return linked;
}

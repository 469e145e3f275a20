#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "uninstaller/files/FolderHandle.h"

class InstallationRecord;

// Decides what the uninstaller may delete: only what the installation can be shown to
// have put there. The uninstaller runs with the rights to delete anything, so every path
// it is given (by the installation record, or by a store the user can write) has to pass:
//
// - it lies below the installation's prefix, as the record gives it (never as the
//   environment does), and is reached from there without passing a link;
// - a folder goes whole only when it is one of the product's own folders,
//   <prefix>/{lib,share}/{Caskel,Brevane}/<product>, or when it is named after its owner
//   and holds nothing but files the record's manifest lists;
// - a file goes only when the manifest lists it; a shortcut only when it is a link into
//   the product's own folders (and is in the manifest, when the record has one);
// - outside the product's own folders, a file or link goes only while it is still what
//   the install wrote (its recorded identity), when the record says what that was.
//
// Whatever is found is judged as it is, never through a link: a link is an entry to
// remove, never a way to somewhere else. It is reached from "/" through folders nobody but
// root can change (TrustedWay): a folder a user owns or may write, anywhere on the way, is
// not passed, and an entry of another user's is not the uninstaller's to remove.
class DeletionGuard
{
public:
    using Components = std::vector<std::string>;

    enum class Outcome
    {
        Allowed,
        Missing, // nothing there: nothing to delete, nothing to report
        Refused,
        // At or below a place with another file system mounted on it: what the installation
        // put there lies below the mount, unseen, and nothing there is touched. The refusal
        // says so for a place below the mount point; it is empty for the mount point itself,
        // which FindMounts named.
        Hidden
    };
    struct Verdict
    {
        Outcome outcome = Outcome::Missing;
        // When allowed: the folder that holds the entry, opened without following any
        // link, the entry's name in it and what the entry is.
        FolderHandle folder;
        std::string name;
        FolderHandle::Kind kind = FolderHandle::Kind::Missing;
        // When allowed and a folder: that folder itself, opened once and judged; whatever
        // removes it works on this descriptor and never opens the name again.
        FolderHandle entry;
        // Which file the entry was when it was judged; it is removed only while it still is.
        FolderHandle::Identity identity;
        // Why, when refused.
        QString refusal;
        // When refused: what stands there is not, or no longer, what the installation put
        // there (a file the user changed, a link someone else made), so nothing of the
        // installation stays at the place.
        bool notTheInstallations = false;
        // When refused: a link on the way leads the place elsewhere, where something stands
        // that is not looked at, and that no run reaches: it may be what the install wrote
        // through the link.
        bool unseen = false;
    };

    // A place where another file system is mounted, on the way to one of the installation's
    // places or on one of them, and why it is not entered.
    struct Mount
    {
        QString path;
        QString fault;
    };

    // Knows no installation and refuses everything.
    DeletionGuard() = default;
    explicit DeletionGuard(const InstallationRecord& record);

    // The product's shared data folder, <prefix>/share/Caskel/<product>; empty when the
    // prefix is not known. For the prefix ~/.local it is the user's own settings folder, and a
    // site keeps its own looks in it elsewhere: nothing in it is ever removed, and neither is
    // the place itself.
    QString SharedDataFolder() const;
    // Whether path is the shared data folder or lies in it, as the record spells paths.
    bool IsInSharedDataFolder(const QString& path) const;
    // The files the record lists in the shared data folder, as the record spells them.
    QStringList ListedInSharedDataFolder() const;
    // The installation's prefix; empty when it is not known.
    QString Prefix() const;
    // The folders the installation made (as its record names them) that lie below its
    // prefix, each relative to it, the deepest first: a folder goes, once empty, after those
    // below it.
    QStringList FoldersMade() const;

    // Looks, before anything is removed, for file systems mounted on the given places of the
    // installation (absolute paths, as the record names them) or on a folder on the way to
    // one from the prefix, or anywhere below the given trees (the folders removed whole, as
    // the system's table of mounts names the places below them), and answers each such mount
    // point once. From then on every place at or below one of them is Hidden: what the
    // installation put there lies below the mount, and whatever the mounted file system holds
    // there is someone else's. Each folder on the way is opened once, however many places lie
    // below it, and each mount is judged on the folders opened, whatever the table says.
    // Looking again answers only the mounts found since: one found before stays found,
    // whether it is still there or not, as nothing below it was touched.
    std::vector<Mount> FindMounts(const QStringList& places, const QStringList& trees = {});
    // The file systems of the mount points FindMounts found: a walk that meets one again
    // need not name it twice.
    const std::vector<FolderHandle::FileSystem>& MountsFound() const { return mountsFound_; }
    // The mount point FindMounts found at or above path (absolute); empty when none.
    QString MountAtOrAbove(const QString& path) const;
    // Why a place below the mount point mount is left, as the end of a sentence about it.
    static QString HiddenBelow(const QString& mount);

    // One of the product's own folders, to work inside. A link in its place is not
    // followed: it counts as no folder (Missing).
    Verdict CheckOwnFolder(const QString& path) const;
    // A folder to delete with everything in it; ownerName is whose folder it should be
    // (the product for its program and plug-in folders, a shared component for its own).
    Verdict CheckFolderTree(const QString& path, const QString& ownerName) const;
    // A file (or link) to delete.
    Verdict CheckFile(const QString& path) const;
    // A shortcut the install made: a link to delete, never what it leads to.
    Verdict CheckShortcut(const QString& path) const;
    // Whether the folder at path, reached as everything removed is, holds a file the
    // installation did not write there (one the record does not list, or that changed since),
    // at any depth; also where that cannot be told (a folder on the way others may change, or
    // that cannot be read). Empty folders hold nothing.
    bool HoldsWhatTheInstallDidNotWrite(const QString& path) const;
    // Which entry stands at a place of the installation, when it can be reached without
    // passing a link or a folder others may change; zeros otherwise.
    FolderHandle::Identity IdentityAt(const QString& path) const;
    // Where the shared data folder's place leads when an earlier install made it a link into
    // its program folder's data/: what a user saved there went through the link.
    struct LinkedData
    {
        // The folder in the program folder the way really ends in, which holds what the user
        // saved; empty when the place is no such link (a folder, nothing, a link that leads
        // elsewhere).
        QString folder;
        // Every link on the way, the place's own first: the way to the user's files.
        QStringList links;
        std::vector<FolderHandle::Identity> linkIdentities;
        // The entries of the program folder that stay for it: on the way, or where it ends.
        std::vector<std::string> programFolderEntries;
        // Whether the way ends in the program folder itself, which then stays whole.
        bool wholeProgramFolder = false;
        // Why the way cannot be followed to its end or proves nothing (others may change it,
        // or a folder on it lies on another mount of the program folder's file system), when
        // the place is a link: then the program folder's data/ stays whole as well, as the
        // earlier install's link led there. Empty otherwise.
        QString unproven;
        // The program folder's data/, where an earlier install's link led; empty when there is
        // none.
        QString data;
    };
    // Followed as the system follows it, on the folders held open (FollowedWay), from "/" for
    // an absolute text and from its folder for a relative one; whether it ends in the program
    // folder (the record's, a folder of the product's own) is told by the identities of the
    // folders on the way, never by their texts. Told even where others may change the way,
    // as the answer only keeps what it names.
    LinkedData SharedDataLinkedInto(const QString& programFolder) const;
    // Whether the record lists the files the install wrote. An older record does not: then
    // nothing found in the product's shared data folder can be told from a user's own.
    bool ListsFilesWritten() const { return hasManifest_; }
    // Whether the record says what each listed file was, so that a file it lists can be told
    // from one of the user's in its place.
    bool KnowsWhatFilesWere() const { return keepsIdentities_ || !identities_.empty(); }
    // The files the record lists outside the product's own folders (as the record spells
    // them), once each: the only ones a list in the user's store can make go.
    const QStringList& ListedOutsideOwnFolders() const { return listedOutside_; }
    // A place the record names (a listed file, a made folder) that no run reaches: one outside
    // the installation's prefix, or spelled with "..", which the uninstaller follows nowhere.
    struct PlaceOutOfReach
    {
        QString path; // as the record spells it
        bool folder = false;
        bool climbs = false; // spelled with ".."
    };
    // Those the record names, absolute paths but for the prefix and the folders above it.
    const std::vector<PlaceOutOfReach>& PlacesOutOfReach() const { return outOfReach_; }

    // The entry at a relative path below a folder the caller trusts, reached without
    // passing a link (refused) or climbing out with ".." (refused) and found (Missing
    // otherwise); the verdict is Allowed for anything found there. With stayOnFoldersMount,
    // a folder on the way with another file system mounted on it is refused too.
    static Verdict CheckBelow(const QString& folder, const QString& relativePath, bool stayOnFoldersMount = false);

private:
    // The entry at components below root, reached without passing a link; with
    // stayOnRootsMount, nor a folder with another file system mounted on it (one mounted
    // since FindMounts looked).
    static Verdict Locate(const std::string& root, const Components& components, bool stayOnRootsMount = false);
    // The mount point found at or above the components below the prefix; null when none.
    const Components* MountOver(const Components& components) const;
    // The components of a path below the prefix; empty with a refusal when the path does
    // not plainly lie below it.
    Components BelowPrefix(const QString& path, QString& refusal) const;
    // Locates a path below the prefix; anything found is Allowed for the caller to judge.
    Verdict Find(const QString& path, Components& components) const;
    // Why what was found at the components may not go; empty when it may. It sets
    // notTheInstallations when what was found is not (or no longer) the installation's.
    using Judge =
        std::function<QString(const Components& components, const Verdict& verdict, bool& notTheInstallations)>;
    // Finds the path and lets judge decide on what is there.
    Verdict Judged(const QString& path, const Judge& judge) const;

    bool IsOwnFolder(const Components& components) const;
    bool IsInOwnFolder(const Components& components) const;
    bool IsInSharedDataFolder(const Components& components) const;
    // The shared data folder's components below the prefix.
    Components SharedDataComponents() const;
    bool IsOwnFolderOrAbove(const Components& components) const;
    bool IsListed(const Components& components) const;
    // Whether a listed file outside the product's own folders is still what the install
    // wrote there; always, for an older record, which kept no identities. With checked,
    // the file read must be the one the check found. left, when given, says why an entry
    // stayed unread (FileIdentity::IsRecorded).
    bool StillInstalled(const FolderHandle& folder, const std::string& name, const Components& components,
                        const FolderHandle::Identity* checked = nullptr, QString* left = nullptr) const;
    // Why the file or link a verdict allowed at components is not what the install wrote
    // there any more; empty when it still is. Sets notTheInstallations when it is a file of
    // another content (the user's own, saved over it), rather than one left unread.
    QString ChangedSinceInstalled(const Verdict& verdict, const Components& components,
                                  bool& notTheInstallations) const;
    // Whether a listed file at components, the entry name of folder, is root's (or this
    // process's user's) and still what the install wrote there.
    bool IsInstallationsFile(const FolderHandle& folder, const std::string& name, const Components& components) const;
    // Whether the folder at components holds nothing but files the installation wrote and
    // folders, each looked into up to depth levels further.
    bool HoldsOnlyInstalledFiles(const FolderHandle& folder, const Components& components, int depth) const;
    // Whether the folder holds at least one file and nothing but files the manifest lists.
    bool HoldsOnlyListedFiles(const FolderHandle& folder, const Components& components, int& listed) const;
    // Whether a link at components leads into the product's own folders, worked out from
    // its text alone.
    bool LeadsIntoOwnFolder(const Components& components, const std::string& target) const;
    // Where a link at components with the text target leads, below the prefix; false when
    // it leaves the prefix.
    bool Destination(const Components& components, const std::string& target, Components& destination) const;
    // The path of components below the prefix.
    QString PathBelowPrefix(const Components& components) const;
    // Notes path, named in the record, as out of reach where it is an absolute path that does
    // not plainly lie below the prefix, and is neither the prefix nor a folder above it.
    void NoteIfOutOfReach(const QString& path, bool folder);

    std::string prefix_;
    Components prefixComponents_;
    std::string product_;
    std::unordered_set<std::string> manifest_;
    QStringList listedOutside_;
    std::vector<PlaceOutOfReach> outOfReach_;
    QStringList listedInSharedData_;
    // The folders the installation made, below the prefix, the deepest first.
    std::vector<Components> foldersMade_;
    // The most components below the prefix of a listed file's place.
    std::size_t deepestListed_ = 0;
    bool hasManifest_ = false;
    // What the install recorded of each listed file (FileIdentity), by its place below the
    // prefix; empty for a record from before identities were kept.
    std::unordered_map<std::string, QString> identities_;
    // The mount points FindMounts found, below the prefix, and their file systems.
    std::vector<Components> mounts_;
    std::vector<FolderHandle::FileSystem> mountsFound_;
    // Whether the record's format keeps identities: then a listed file without one is no
    // file the install wrote, and the record is no older one however few it holds.
    bool keepsIdentities_ = false;
};

#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "uninstaller/channel/UserPart.h"
#include "uninstaller/removal/DeletionGuard.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/record/SettingsRegistry.h"
#include "uninstaller/removal/UninstallFileOperations.h"
#include "uninstaller/record/UninstallFolders.h"
#include "uninstaller/files/UninstallReport.h"

// Removes one installed product of the maker. First it looks for file systems mounted on the
// installation's places, on the way to them or anywhere in the folders it removes whole:
// nothing at or below one is touched. Then, in a fixed order: it names what stays in the
// shared data folder, which for the prefix ~/.local is the user's own settings folder and from
// which nothing is ever removed (and keeps what an earlier install's link there led the user's
// looks into); its program folder, its share of two shared components, its external-editor
// preset, its shortcuts and its plug-in folders; it names each listed file no step removes;
// last the folders the installation made, once they are empty, the record's changes, in one
// replacement, and then the uninstaller itself with the folders that held it. What it deletes
// is what the product's installation record shows to be the installation's (see
// DeletionGuard), reached only through folders nobody but root can change. Each step goes on
// whatever failed before it; what failed or was refused is reported, not hidden.
//
// Every place of the installation that stays is named with its reason, and so is every folder
// the installation made that stays for it. While any such place stays (but in the shared data
// folder, where no run ever removes anything), the uninstaller stays too, with its link and the
// record it reads, so that a run after the place is mended can finish the job; and a run killed
// at any point, the record's replacement included, leaves an uninstaller to run again.
//
// It is the root part's work. What lies in the user's own folders (the preset, the list
// of shared-component files in the user's store) is the user's part's (UserPart): from it
// come only lines to report, for each file the record lists outside the product's own
// folders, whether the user's list lets it go, and which entry of the program folder holds
// the user's own settings folder, which then stays where the user saved anything in it.
class ProductUninstaller
{
public:
    ProductUninstaller(const UninstallFolders& folders, UserPart& user);
    // The file operations hold references to the guard and the report.
    ProductUninstaller(const ProductUninstaller&) = delete;
    ProductUninstaller& operator=(const ProductUninstaller&) = delete;

    // Why the product counts as not installed where these folders are: no installed
    // program folder, no record of it, a record of another prefix or program folder, or one
    // that names this prefix through a link; empty when it is installed here.
    static QString NotInstalledHere(const QString& product, const UninstallFolders& folders);
    // Why the product's installation record is not to be believed (RecordTrust): someone
    // other than root could have written it. Empty when it can be, or is not there.
    static QString DistrustedRecord(const QString& product, const UninstallFolders& folders);

    UninstallReport UninstallProduct(const QString& product);

private:
    // Why the record is not this installation's to act on: it names another prefix, or this
    // one through a link, which nothing here follows, or another program folder than this
    // uninstaller's; empty when it is.
    static QString NotThisInstallation(const InstallationRecord& record, const UninstallFolders& folders);
    // Where this uninstaller lies and the prefix taken from there, as a sentence to add to a
    // line that finds no record; empty where the folders name no program folder.
    static QString WhereThisUninstallerLies(const UninstallFolders& folders);
    // Before any step: names every file system mounted on one of the installation's places,
    // on the way to one, or in a folder removed whole, below which nothing is touched from
    // then on.
    void NameMounts();
    // Before the uninstaller removes itself: looks for mounts again, as one made while the
    // steps ran hides what the installation put below it just the same (the uninstaller
    // among it), and names each one not named before.
    void NameMountsMadeSince();
    // The shared data folder: what an earlier install's link there led into stays, and so
    // does everything in the folder; what the record lists there that may be the
    // installation's is named.
    void KeepSharedData();
    void NameWhatStaysInSharedData(const QString& folder);
    void RemoveProgramFolder(const QString& product);
    // The program folder's entry that holds the user's settings folder, as the user's part
    // names it ("." for the program folder itself), when the user saved anything there that
    // the install did not write: it stays whole, named. Empty when nothing stays for it.
    std::string KeptForUsersSettings();
    void RemoveSharedComponentFolder(const QString& product);
    // The preset and the shared-component files: what the user's part reported of its work,
    // and then the files the user's list lets go.
    void RemoveUsersShare();
    void RemoveShortcuts();
    void RemovePluginFolders(const QString& product);
    // Each file the record lists that no step removes or keeps on purpose, still there and
    // still the installation's, is named, and so is each place it lists that no run reaches
    // (behind a link, outside the prefix) where anything stands.
    void NameListedFilesLeft();
    // Each place the record names where no run reaches (a listed file or a made folder outside
    // the prefix, or spelled with ".."), that still stands there, is named.
    void NamePlacesOutOfReach();
    // The folders the installation made, the record's changes and the uninstaller itself.
    void RemoveUninstaller(const QString& product);
    // Whether the uninstaller stays, and the line that says why; empty when it goes.
    QString WhyTheUninstallerStays() const;
    // Removes a made folder (relative to the prefix) once it is empty; one that stays for a
    // place named in stayers is named with it, and any named one joins stayers.
    UninstallFileOperations::FolderLeft RemoveMadeFolder(const QString& folder, QStringList& stayers);
    // The uninstaller's link, as the record names it; empty when it names none.
    QString UninstallersLink() const;
    // Whether the folder at path holds the uninstaller or its link.
    bool HoldsTheUninstaller(const QString& path) const;
    // The plug-in folders the record names, by their hosts.
    QList<QPair<QString, QString>> PluginFolders(const QString& product) const;
    // The record's changes, in one replacement of its file: the plug-in hosts' entries go,
    // and of the folders the installation made it names only those still standing. False
    // (named) when it could not be changed.
    bool RewriteRecord(const QString& product, const QStringList& standing);

    void DeleteTree(RegistryRoot root, const QString& key, const QString& subkey);
    void ReportUnchangedSettings(RegistryRoot root, const QString& key);
    // Notes a place of the installation that stays, named in the report: the uninstaller
    // stays for it, and so does each made folder above it, named with it.
    void Left(const QString& path);

    UninstallFolders folders_;
    UserPart& user_;
    SettingsRegistry registry_;
    InstallationRecord record_;
    DeletionGuard guard_;
    UninstallReport report_;
    UninstallFileOperations files_;
    // Where an earlier install's link in the shared data folder's place led
    // (DeletionGuard::SharedDataLinkedInto): it holds what a user saved through the link, and
    // stays with the links that lead to it.
    DeletionGuard::LinkedData linkedData_;
    // Whether the program folder step left the uninstaller for the last step to remove.
    bool programFolderKept_ = false;
    // Whether a file system is mounted on one of the installation's places, or on the way to
    // one: then the uninstaller stays, to be run again once it is unmounted.
    bool hidingMounts_ = false;
    // Whether the installation record could not be changed: a run again changes it.
    bool recordUnchanged_ = false;
    // The installation's places looked at for mounts, and the folders removed whole.
    QStringList mountedPlaces_;
    QStringList mountedTrees_;
    // The plug-in folders and the second shared component's folder, as the record and the
    // system-wide store name them when the uninstall begins.
    QList<QPair<QString, QString>> pluginFolders_;
    QString componentFolder_;
    // The plug-in hosts whose entries the record loses.
    QStringList droppedHosts_;
    // The places of the installation that stay, each named: the uninstaller stays for them.
    QStringList placesLeft_;
    // The places that stay, each named, that no run removes: in the shared data folder, behind
    // a link, outside the prefix. The uninstaller does not stay for them, but a made folder that
    // stays for them is named.
    QStringList leftOutOfReach_;
    // For each file the record lists outside the product's folders: the user's list lets it
    // go (1), another product's list keeps it (2), or neither (0).
    QHash<QString, char> listsSay_;
    // What the user's part did and answered, asked before the program folder goes.
    UserWork usersWork_;
};

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "uninstaller/channel/UserPart.h"
#include "uninstaller/shared/DeletionGuard.h"
#include "uninstaller/shared/InstallationRecord.h"
#include "uninstaller/shared/SettingsRegistry.h"
#include "uninstaller/shared/UninstallFileOperations.h"
#include "uninstaller/shared/UninstallFolders.h"
#include "uninstaller/shared/UninstallReport.h"

// Removes one installed product of the maker. First it looks for file systems mounted on the
// installation's places or on the way to them: nothing at or below one is touched, and then
// the uninstaller stays too. Then, in a fixed order: its shared data files, its program
// folder, its share of two shared components, its external-editor preset, its shortcuts and
// its plug-in folders; last the uninstaller itself, its shortcut, and the maker's folders and
// those the installation made, once they are empty; and the record's changes, in one
// replacement. A kill at any point leaves an uninstaller to run again until only that last
// step is left. What it deletes is what the product's
// installation record shows to be the installation's (see DeletionGuard), reached only
// through folders nobody but root can change. Each step goes on whatever failed before
// it; what failed or was refused is reported, not hidden.
//
// It is the root part's work. What lies in the user's own folders (the preset, the list
// of shared-component files in the user's store) is the user's part's (UserPart): from it
// come only lines to report and, for each file the record lists outside the product's own
// folders, whether the user's list lets it go.
class ProductUninstaller
{
public:
    ProductUninstaller(const UninstallFolders& folders, UserPart& user);
    // The file operations hold references to the guard and the report.
    ProductUninstaller(const ProductUninstaller&) = delete;
    ProductUninstaller& operator=(const ProductUninstaller&) = delete;

    // Why the product counts as not installed where these folders are: no installed
    // program folder, no record of it, or a record of another prefix; empty when it is
    // installed here.
    static QString NotInstalledHere(const QString& product, const UninstallFolders& folders);
    // Why the product's installation record is not to be believed (RecordTrust): someone
    // other than root could have written it. Empty when it can be, or is not there.
    static QString DistrustedRecord(const QString& product, const UninstallFolders& folders);

    UninstallReport UninstallProduct(const QString& product);

private:
    // Before any step: names every file system mounted on one of the installation's places,
    // or on the way to one, below which nothing is touched from then on.
    void NameMounts(const QString& product);
    // Before the uninstaller removes itself: looks for mounts again, as one made while the
    // steps ran hides what the installation put below it just the same (the uninstaller
    // among it), and names each one not named before.
    void NameMountsMadeSince();
    void RemoveSharedDataFiles();
    void RemoveProgramFolder(const QString& product);
    void RemoveSharedComponentFolder(const QString& product);
    // The preset and the shared-component files: the user's part's, and then the files
    // the user's list lets go.
    void RemoveUsersShare(const QString& product);
    void RemoveShortcuts();
    void RemovePluginFolders(const QString& product);
    void RemoveUninstaller(const QString& product);
    // The plug-in folders the record names, by their hosts.
    QList<QPair<QString, QString>> PluginFolders(const QString& product) const;
    // The record's changes, in one replacement of its file: the plug-in hosts' entries go,
    // and of the folders the installation made it names only those still standing.
    void RewriteRecord(const QString& product);

    void DeleteTree(RegistryRoot root, const QString& key, const QString& subkey);
    void ReportUnchangedSettings(RegistryRoot root, const QString& key);

    UninstallFolders folders_;
    UserPart& user_;
    SettingsRegistry registry_;
    InstallationRecord record_;
    DeletionGuard guard_;
    UninstallReport report_;
    UninstallFileOperations files_;
    // The folder of the product's own that an earlier install linked the shared data folder
    // to (DeletionGuard::SharedDataLinkedInto): it holds what a user saved through the link,
    // and stays with the links that lead to it. Empty when there is none.
    DeletionGuard::LinkedData linkedData_;
    // Whether the program folder step left the uninstaller for the last step to remove.
    bool programFolderKept_ = false;
    // Whether a file system is mounted on one of the installation's places, or on the way to
    // one: then the uninstaller stays, to be run again once it is unmounted.
    bool hidingMounts_ = false;
    // The installation's places looked at for mounts.
    QStringList mountedPlaces_;
    // The plug-in hosts whose entries the record loses.
    QStringList droppedHosts_;
    // The made folders still standing, when some went: the record names only these.
    std::optional<QStringList> standingFolders_;
};

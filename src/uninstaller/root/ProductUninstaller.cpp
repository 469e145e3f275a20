#include "uninstaller/root/ProductUninstaller.h"

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "uninstaller/root/RecordTrust.h"
#include "uninstaller/shared/InstallationKey.h"

namespace {

// The second shared component: one value per product that uses it, named after the
// product, holding the component's folder (which is named after the component).
const char* const SharedComponentName = "Trundel";
// The uninstaller's two programs in the program folder, and the shortcut that leads to it:
// they go last, so that until the very end there is an uninstaller to run again after a kill.
const std::vector<std::string> UninstallerFiles = {"brevane-uninstall", "brevane-uninstall-user"};
const char* const UninstallerShortcut = "Uninstall";

// Whether folder is one of folders, or lies below one (all relative to the same place).
bool IsAtOrBelowAny(const QString& folder, const QStringList& folders)
{
    for (const QString& above : folders) {
        if (folder == above || folder.startsWith(above + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

QString SubkeyOf(const QString& key, const QString& subkey)
{
    return key + QLatin1Char('/') + subkey;
}

} // namespace

ProductUninstaller::ProductUninstaller(const UninstallFolders& folders, UserPart& user)
    : folders_(folders),
      user_(user),
      // The user's store is the user's part's alone: root reads and writes the system-wide one.
      registry_(QString(), folders.systemSettings),
      files_(guard_, report_)
{
}

QString ProductUninstaller::NotInstalledHere(const QString& product, const UninstallFolders& folders)
{
    const QString shownProduct = UninstallReport::Escaped(product);
    if (folders.prefix.isEmpty())
        return QStringLiteral("%1 is not installed here: this uninstaller lies in no installed program folder, so it "
                              "knows no installation record. Nothing was removed.")
            .arg(shownProduct);
    const InstallationRecord record =
        InstallationRecord::Read(SettingsRegistry(QString(), folders.systemSettings), product);
    if (!record.Exists())
        return QStringLiteral("%1 is not installed here: %2 holds no installation record of it. Nothing was removed.")
            .arg(shownProduct, UninstallReport::Escaped(folders.systemSettings));
    if (!record.HasPrefix(folders.prefix))
        return QStringLiteral("%1 is not installed here: its installation record names the prefix '%2', but this "
                              "uninstaller lies in '%3'. Nothing was removed.")
            .arg(shownProduct, UninstallReport::Escaped(record.prefix), UninstallReport::Escaped(folders.prefix));
    return QString();
}

QString ProductUninstaller::DistrustedRecord(const QString& product, const UninstallFolders& folders)
{
    const QString file =
        SettingsRegistry(QString(), folders.systemSettings).SettingsFile(InstallationKey::Root, InstallationKey::Path(product));
    if (file.isEmpty())
        return QString();
    const QString distrust = RecordTrust::Distrust(QDir::cleanPath(file));
    if (distrust.isEmpty())
        return QString();
    return QStringLiteral("The installation record of %1 cannot be believed: %2. Only root may write it and every "
                          "folder above it. Nothing was removed.")
        .arg(UninstallReport::Escaped(product), UninstallReport::Escaped(distrust));
}

UninstallReport ProductUninstaller::UninstallProduct(const QString& product)
{
    report_ = UninstallReport();
    if (!InstallationKey::IsPlainProductName(product)) {
        report_.Fail(QStringLiteral("\"%1\" is not a product name").arg(product));
        return report_;
    }
    // The record is in the system-wide store, which only the installer can write; the
    // guard takes the prefix and the manifest from it. A record that anyone else could
    // have written names nothing that goes.
    const QString distrust = DistrustedRecord(product, folders_);
    if (!distrust.isEmpty()) {
        report_.Fail(distrust);
        return report_;
    }
    record_ = InstallationRecord::Read(registry_, product);
    // A record that names another prefix than this uninstaller's own is not this
    // installation's: a moved or copied record, or one edited by hand.
    if (!record_.prefix.isEmpty() && !record_.HasPrefix(folders_.prefix)) {
        report_.Fail(NotInstalledHere(product, folders_));
        return report_;
    }
    guard_ = DeletionGuard(record_);
    programFolderKept_ = false;
    RemoveSharedDataFiles();
    RemoveProgramFolder(product);
    RemoveSharedComponentFolder(product);
    RemoveUsersShare(product);
    RemoveShortcuts();
    RemovePluginFolders(product);
    RemoveUninstaller(product);
    // Linux keeps no list of installed programs outside its package manager, so there is
    // no entry to remove from one.
    return report_;
}

void ProductUninstaller::RemoveSharedDataFiles()
{
    report_.BeginStep(QStringLiteral("Shared data files"));
    const QString folder = guard_.SharedDataFolder();
    if (folder.isEmpty())
        return;
    const FolderHandle data = files_.OpenOwnFolder(folder);
    if (!data.IsOpen())
        return;
    files_.DeleteFilesByPattern(QStringLiteral("*.pdf"), data, folder);
    files_.DeleteSettingSubfolders(data, folder);
}

void ProductUninstaller::RemoveProgramFolder(const QString& product)
{
    report_.BeginStep(QStringLiteral("Program folder"));
    // All but the uninstaller itself, which goes last (RemoveUninstaller).
    programFolderKept_ = !record_.programFolder.isEmpty()
                         && files_.DeleteFolderTree(record_.programFolder, product, false, UninstallerFiles);
}

void ProductUninstaller::RemoveSharedComponentFolder(const QString& product)
{
    report_.BeginStep(QStringLiteral("Shared component folder"));
    const RegistryRoot root = RegistryRoot::LocalMachine;
    const QString key = SubkeyOf(QStringLiteral("Software/Brevane/Shared Components"), Key(SharedComponentName));
    // The component's key lies in a file of the system-wide store of its own, believed only
    // when nobody but root could have written it, as the record is.
    const QString file = registry_.SettingsFile(root, key);
    const QString distrust = file.isEmpty() ? QString() : RecordTrust::Distrust(file);
    if (!distrust.isEmpty()) {
        report_.Fail(QStringLiteral("left the settings file '%1' alone: %2").arg(file, distrust));
        return;
    }
    // The component and its folder go only with the last product that uses it.
    const QStringList users = registry_.ListValueNames(root, key);
    if (users.size() == 1 && users.first() == product) {
        const QString folder = registry_.ReadRegistryText(root, key, product);
        if (!folder.isEmpty())
            files_.DeleteFolderTree(folder, Key(SharedComponentName), true);
        DeleteTree(root, key, QString());
    }
    DeleteTree(root, key, product);
}

void ProductUninstaller::RemoveUsersShare(const QString& product)
{
    const QStringList& candidates = guard_.ListedOutsideOwnFolders();
    const UserWork work = user_.Work(product, candidates);
    report_.BeginStep(QStringLiteral("Shared component files"));
    if (!work.done) {
        report_.Fail(QStringLiteral("the part that works as the user ended before it removed the preset and changed "
                                    "the list of shared-component files"));
        return;
    }
    for (const QString& line : work.failures)
        report_.FailAsGiven(line);
    for (const QString& path : work.removed)
        report_.RemovedAsGiven(path);
    report_.CountOmitted(work.omittedFailures, work.omittedRemoved);
    // What goes is a file of the record's, named by the record: the user's part only said
    // which of them the user's list lets go, and the guard judges each again.
    for (int i = 0; i < candidates.size() && static_cast<size_t>(i) < work.remove.size(); ++i) {
        if (work.remove[static_cast<size_t>(i)])
            files_.DeleteFile(candidates.at(i));
    }
}

void ProductUninstaller::RemoveShortcuts()
{
    report_.BeginStep(QStringLiteral("Shortcuts"));
    for (const auto& shortcut : record_.shortcuts) {
        if (!shortcut.second.isEmpty() && shortcut.first != QLatin1String(UninstallerShortcut))
            files_.DeleteShortcut(shortcut.second);
    }
}

void ProductUninstaller::RemoveUninstaller(const QString& product)
{
    // Killed before this step, the uninstaller and its shortcut are still there to run
    // again; killed within it, the one in the program folder is.
    report_.BeginStep(QStringLiteral("Uninstaller"));
    for (const auto& shortcut : record_.shortcuts) {
        if (!shortcut.second.isEmpty() && shortcut.first == QLatin1String(UninstallerShortcut))
            files_.DeleteShortcut(shortcut.second);
    }
    if (programFolderKept_)
        files_.DeleteKeptEntries(record_.programFolder, product, UninstallerFiles);
    // The record stays (the installation key is kept), and with it its folder. The folders
    // the installation made (the maker's among them, when they were not there before) go
    // once they are empty, each after the folders below it; one that was there before the
    // install is not the record's to name, and stays.
    const QString prefix = guard_.Prefix();
    if (prefix.isEmpty())
        return;
    // A made folder with a file system mounted on it is named first: the made folders below
    // it are the mount's places now, never entered, however empty.
    const QStringList made = guard_.FoldersMade();
    QStringList mounted;
    for (const QString& folder : made) {
        if (files_.IsMountedOn(prefix, folder))
            mounted.append(folder);
    }
    QStringList standing;
    for (const QString& folder : made) {
        if (IsAtOrBelowAny(folder, mounted) || !files_.DeleteEmptyFolder(prefix, folder))
            standing.append(prefix + QLatin1Char('/') + folder);
    }
    ForgetRemovedFolders(standing);
}

void ProductUninstaller::ForgetRemovedFolders(const QStringList& standing)
{
    // Whatever stands where a removed folder was is someone else's from now on: an install
    // over what this uninstall left (a user's file keeps the program folder) must not claim
    // it. The record goes on naming only the made folders still standing.
    if (standing.size() == record_.folders.size())
        return;
    InstallationRecord kept = record_;
    kept.folders = standing;
    if (!kept.WriteFolders(folders_.systemSettings))
        ReportUnchangedSettings(InstallationKey::Root, InstallationKey::Path(record_.product));
}

void ProductUninstaller::RemovePluginFolders(const QString& product)
{
    report_.BeginStep(QStringLiteral("Plug-in folders"));
    const RegistryRoot root = InstallationKey::Root;
    const QString hostsKey = SubkeyOf(InstallationKey::Path(product), InstallationKey::HostsSubkey());
    for (const QString& host : registry_.ListSubkeyNames(root, hostsKey)) {
        const QString folder =
            registry_.ReadRegistryText(root, SubkeyOf(hostsKey, host), InstallationKey::PluginPathValue());
        if (!folder.isEmpty())
            files_.DeleteFolderTree(folder, product, true);
        DeleteTree(root, hostsKey, host);
    }
}

void ProductUninstaller::DeleteTree(RegistryRoot root, const QString& key, const QString& subkey)
{
    if (!registry_.DeleteRegistryTree(root, key, subkey))
        ReportUnchangedSettings(root, key);
}

void ProductUninstaller::ReportUnchangedSettings(RegistryRoot root, const QString& key)
{
    report_.Fail(QStringLiteral("could not change the settings file '%1'").arg(registry_.SettingsFile(root, key)));
}

#include "uninstaller/root/ProductUninstaller.h"

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "uninstaller/root/RecordTrust.h"
#include "uninstaller/shared/RecordRewrite.h"
#include "uninstaller/shared/InstallationKey.h"

namespace {

// The second shared component: one value per product that uses it, named after the
// product, holding the component's folder (which is named after the component).
const char* const SharedComponentName = "Trundel";
// The uninstaller's two programs in the program folder, and the shortcut that leads to it:
// they go last, so that until the very end there is an uninstaller to run again after a kill.
const std::vector<std::string> UninstallerFiles = {"brevane-uninstall", "brevane-uninstall-user"};
const char* const UninstallerShortcut = "Uninstall";

// The first of folders that lies below folder (all relative to the same place); empty when none.
QString FirstBelow(const QString& folder, const QStringList& folders)
{
    for (const QString& below : folders) {
        if (below.startsWith(folder + QLatin1Char('/')))
            return below;
    }
    return QString();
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
    hidingMounts_ = false;
    linkedData_ = DeletionGuard::LinkedData();
    droppedHosts_.clear();
    standingFolders_.reset();
    NameMounts(product);
    RemoveSharedDataFiles();
    RemoveProgramFolder(product);
    RemoveSharedComponentFolder(product);
    RemoveUsersShare(product);
    RemoveShortcuts();
    RemovePluginFolders(product);
    RemoveUninstaller(product);
    RewriteRecord(product);
    // Linux keeps no list of installed programs outside its package manager, so there is
    // no entry to remove from one.
    return report_;
}

void ProductUninstaller::NameMounts(const QString& product)
{
    report_.BeginStep(QStringLiteral("Mounted file systems"));
    QStringList places = {record_.programFolder, guard_.SharedDataFolder()};
    places += record_.files;
    for (const auto& shortcut : record_.shortcuts)
        places.append(shortcut.second);
    for (const QString& folder : guard_.FoldersMade())
        places.append(guard_.Prefix() + QLatin1Char('/') + folder);
    for (const auto& plugin : PluginFolders(product))
        places.append(plugin.second);
    // The shared component's folder is looked at only to name a mount on it: whether it goes
    // is its step's to judge.
    places.append(registry_.ReadRegistryText(
        RegistryRoot::LocalMachine, SubkeyOf(QStringLiteral("Software/Brevane/Shared Components"), Key(SharedComponentName)),
        product));
    mountedPlaces_ = places;
    NameMountsMadeSince();
}

void ProductUninstaller::NameMountsMadeSince()
{
    for (const DeletionGuard::Mount& mount : guard_.FindMounts(mountedPlaces_)) {
        hidingMounts_ = true;
        report_.Fail(QStringLiteral("left '%1': %2, and what the installation put below it stays unseen")
                         .arg(mount.path, mount.fault));
    }
}

void ProductUninstaller::RemoveSharedDataFiles()
{
    report_.BeginStep(QStringLiteral("Shared data files"));
    const QString folder = guard_.SharedDataFolder();
    if (folder.isEmpty())
        return;
    // An earlier install made this place a link into its program folder; for the prefix
    // ~/.local it is the user's own settings folder, so the settings and pictures the user
    // saved there went through the link. They are the user's whatever the record lists, and
    // stay where the link leads them, the links on the way with them.
    linkedData_ = guard_.SharedDataLinkedInto();
    if (!linkedData_.folder.isEmpty()) {
        report_.Fail(QStringLiteral("left '%1' as it is, and the link '%2' that leads to it: an earlier install made "
                                    "that link the shared data folder, so settings and pictures of your own saved "
                                    "there lie in it, and stay; installing again moves them out, or remove what is "
                                    "not yours yourself")
                         .arg(linkedData_.folder, folder));
        return;
    }
    const FolderHandle data = files_.OpenOwnFolder(folder);
    if (!data.IsOpen())
        return;
    // For the prefix ~/.local this is the user's own settings folder, and a site keeps its
    // own looks in it elsewhere: what an older record cannot show to be the install's is
    // theirs, and the folder is left whole.
    if (!guard_.ListsFilesWritten()) {
        report_.Fail(QStringLiteral("left '%1' as it is: the installation record does not list what the install "
                                    "wrote there, so nothing in it can be told from settings, pictures and manuals "
                                    "of your own, which stay; remove what is not yours yourself")
                         .arg(folder));
        return;
    }
    files_.DeleteFilesByPattern(QStringLiteral("*.pdf"), data, folder);
    files_.DeleteSettingSubfolders(data, folder);
}

void ProductUninstaller::RemoveProgramFolder(const QString& product)
{
    report_.BeginStep(QStringLiteral("Program folder"));
    // All but the uninstaller itself, which goes last (RemoveUninstaller), and what the
    // shared data folder's link leads to, which is the user's, with the links on the way.
    const QString programFolder = QDir::cleanPath(record_.programFolder);
    if (programFolder.isEmpty() || linkedData_.folder == programFolder)
        return;
    std::vector<std::string> kept = UninstallerFiles;
    QStringList ways = linkedData_.links;
    ways.append(linkedData_.folder);
    for (const QString& way : ways) {
        if (way.startsWith(programFolder + QLatin1Char('/')))
            kept.push_back(
                QFile::encodeName(way.mid(programFolder.size() + 1).section(QLatin1Char('/'), 0, 0)).toStdString());
    }
    programFolderKept_ = files_.DeleteFolderTree(record_.programFolder, product, false, kept);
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
        // The links on the way to the user's files stay with them (RemoveSharedDataFiles).
        const bool leadsToUsersFiles = linkedData_.links.contains(QDir::cleanPath(shortcut.second));
        if (!shortcut.second.isEmpty() && shortcut.first != QLatin1String(UninstallerShortcut) && !leadsToUsersFiles)
            files_.DeleteShortcut(shortcut.second);
    }
}

void ProductUninstaller::RemoveUninstaller(const QString& product)
{
    // Killed before this step, the uninstaller and its shortcut are still there to run
    // again; killed within it, the one in the program folder is.
    report_.BeginStep(QStringLiteral("Uninstaller"));
    NameMountsMadeSince();
    if (hidingMounts_) {
        // What the installation put below a mount is still there, unseen: the uninstaller
        // stays to finish the job once nothing is mounted there.
        report_.Fail(QStringLiteral("kept the uninstaller and its link: the installation's places below the file "
                                    "systems mounted in it are left; run it again once they are unmounted"));
    } else {
        for (const auto& shortcut : record_.shortcuts) {
            if (!shortcut.second.isEmpty() && shortcut.first == QLatin1String(UninstallerShortcut))
                files_.DeleteShortcut(shortcut.second);
        }
        if (programFolderKept_)
            files_.DeleteKeptEntries(record_.programFolder, product, UninstallerFiles);
    }
    // The record stays (the installation key is kept), and with it its folder. The folders
    // the installation made (the maker's among them, when they were not there before) go
    // once they are empty, each after the folders below it; one that was there before the
    // install is not the record's to name, and stays.
    const QString prefix = guard_.Prefix();
    if (prefix.isEmpty())
        return;
    // A made folder at or below a mount point stays, and the record keeps naming it: what the
    // installation put there lies below the mount, unseen. A made folder that stays for any
    // reason but another program's files in it is named, and so is one that stays only
    // because such a folder below it does.
    QStringList standing;
    QStringList named;
    for (const QString& folder : guard_.FoldersMade()) {
        const QString path = prefix + QLatin1Char('/') + folder;
        const QString mount = guard_.MountAtOrAbove(path);
        UninstallFileOperations::FolderLeft left = UninstallFileOperations::FolderLeft::Named;
        if (mount.isEmpty())
            left = files_.DeleteEmptyFolder(prefix, folder);
        else if (mount != path)
            report_.Fail(QStringLiteral("left '%1': %2").arg(path, DeletionGuard::HiddenBelow(mount)));
        if (left == UninstallFileOperations::FolderLeft::Gone)
            continue;
        standing.append(path);
        const QString below = FirstBelow(folder, named);
        if (left == UninstallFileOperations::FolderLeft::Named)
            named.append(folder);
        else if (!below.isEmpty()) {
            report_.Fail(QStringLiteral("left '%1': '%2' stays in it").arg(path, prefix + QLatin1Char('/') + below));
            named.append(folder);
        }
    }
    // Whatever stands where a removed folder was is someone else's from now on: an install
    // over what this uninstall left (a user's file keeps the program folder) must not claim
    // it. The record goes on naming only the made folders still standing.
    if (standing.size() != record_.folders.size())
        standingFolders_ = standing;
}

void ProductUninstaller::RewriteRecord(const QString& product)
{
    report_.BeginStep(QStringLiteral("Installation record"));
    const QString key = InstallationKey::Path(product);
    const QString group = SettingsRegistry::GroupInFile(key);
    RecordRewrite rewrite(registry_.SettingsFile(InstallationKey::Root, key));
    for (const QString& host : droppedHosts_)
        rewrite.Drop(group + QLatin1Char('/') + InstallationKey::HostsSubkey() + QLatin1Char('/') + host);
    if (standingFolders_) {
        QList<QPair<QString, QString>> numbered;
        for (int i = 0; i < standingFolders_->size(); ++i)
            numbered.append({QString::number(i + 1), standingFolders_->at(i)});
        rewrite.Set(group + QLatin1Char('/') + InstallationKey::FoldersSubkey(), numbered);
    }
    if (!rewrite.Replace())
        report_.Fail(QStringLiteral("could not change the settings file '%1': %2")
                         .arg(registry_.SettingsFile(InstallationKey::Root, key), rewrite.Why()));
}

QList<QPair<QString, QString>> ProductUninstaller::PluginFolders(const QString& product) const
{
    QList<QPair<QString, QString>> folders;
    const QString hostsKey = SubkeyOf(InstallationKey::Path(product), InstallationKey::HostsSubkey());
    for (const QString& host : registry_.ListSubkeyNames(InstallationKey::Root, hostsKey))
        folders.append({host, registry_.ReadRegistryText(InstallationKey::Root, SubkeyOf(hostsKey, host),
                                                         InstallationKey::PluginPathValue())});
    return folders;
}

void ProductUninstaller::RemovePluginFolders(const QString& product)
{
    report_.BeginStep(QStringLiteral("Plug-in folders"));
    // The hosts' entries go from the record with its other changes, in one rewrite of it.
    for (const auto& plugin : PluginFolders(product)) {
        if (!plugin.second.isEmpty())
            files_.DeleteFolderTree(plugin.second, product, true);
        droppedHosts_.append(plugin.first);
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

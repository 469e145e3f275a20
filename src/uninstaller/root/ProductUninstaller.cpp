#include "uninstaller/root/ProductUninstaller.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <string>
#include <vector>

#include "uninstaller/root/RecordTrust.h"
#include "uninstaller/ways/FollowedWay.h"
#include "uninstaller/record/InstallationKey.h"
#include "uninstaller/record/RecordRewrite.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

// The second shared component: one value per product that uses it, named after the
// product, holding the component's folder (which is named after the component).
const char* const SharedComponentName = "Trundel";
// The uninstaller's two programs in the program folder, and the shortcut that leads to it:
// they go last, so that until the very end there is an uninstaller to run again after a kill.
const std::vector<std::string> UninstallerFiles = {"brevane-uninstall", "brevane-uninstall-user"};
const char* const UninstallerShortcut = "Uninstall";

// Of places that lie below folder (all spelled alike), the nearest to it: the one that keeps
// it, or the folder in it that does. Empty when none lies below it.
QString FirstBelow(const QString& folder, const QStringList& places)
{
    QString nearest;
    for (const QString& below : places) {
        if (below.startsWith(folder + QLatin1Char('/')) && (nearest.isEmpty() || below.size() < nearest.size()))
            nearest = below;
    }
    return nearest;
}

// Whether place is folder or lies below it.
bool AtOrBelow(const QString& place, const QString& folder)
{
    return place == folder || place.startsWith(folder + QLatin1Char('/'));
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
    // Started from elsewhere (the build folder's, or one copied into another prefix), it knows
    // nothing of where the product was installed: the one that does is the installation's own.
    const QString runInstead =
        QStringLiteral(" Run the uninstaller the install put in place instead: '<prefix>/bin/brevane-uninstall' %1, "
                       "<prefix> being the folder it was installed into (/usr/local unless another was given); where "
                       "an install stopped before its uninstaller was in place, install again, and then run that one.")
            .arg(shownProduct);
    if (folders.prefix.isEmpty())
        return QStringLiteral("%1 is not installed here: this uninstaller lies in no installed program folder, so it "
                              "knows no installation record.%2 Nothing was removed.")
            .arg(shownProduct, runInstead);
    const InstallationRecord record =
        InstallationRecord::Read(SettingsRegistry(QString(), folders.systemSettings), product);
    if (!record.Exists())
        return QStringLiteral("%1 is not installed here: %2 holds no installation record of it.%3%4 Nothing was "
                              "removed.")
            .arg(shownProduct, UninstallReport::Escaped(folders.systemSettings), WhereThisUninstallerLies(folders),
                 runInstead);
    return NotThisInstallation(record, folders);
}

QString ProductUninstaller::WhereThisUninstallerLies(const UninstallFolders& folders)
{
    // The prefix is taken from where this uninstaller lies, links resolved: one installed
    // through a link below its prefix (lib a link to another disk, as installs allowed before
    // they refused such a prefix) lies where no record names it. Saying where it lies keeps the
    // folder named from being taken for the prefix it was installed into.
    if (folders.programFolder.isEmpty())
        return QString();
    return QStringLiteral(" This uninstaller lies in '%1', links resolved, so its prefix is taken to be '%2'; an "
                          "installation made through a link in its prefix, such as a lib folder that is a link to "
                          "another disk, lies out of its reach.")
        .arg(UninstallReport::Escaped(folders.programFolder), UninstallReport::Escaped(folders.prefix));
}

QString ProductUninstaller::NotThisInstallation(const InstallationRecord& record, const UninstallFolders& folders)
{
    const QString shownProduct = UninstallReport::Escaped(record.product);
    if (!record.HasPrefix(folders.prefix))
        return QStringLiteral("%1 is not installed here: its installation record names the prefix '%2', but this "
                              "uninstaller lies in '%3'. Nothing was removed.")
            .arg(shownProduct, UninstallReport::Escaped(record.prefix), UninstallReport::Escaped(folders.prefix));
    // Every place the record names lies through that link, and a link is followed nowhere: the
    // record can only be written anew, as an install does, with the prefix as it lies.
    const std::string link = TrustedWay::FirstLink(QFile::encodeName(record.prefix).toStdString());
    if (!link.empty())
        return QStringLiteral("%1 is not installed here as its record says: the record names the prefix '%2', and "
                              "'%3' is a link, which the uninstaller follows nowhere. Nothing was removed. The "
                              "installation lies in '%4': install %1 again with --prefix %4, which records the "
                              "prefix as it lies, and then run the uninstaller again.")
            .arg(shownProduct, UninstallReport::Escaped(record.prefix),
                 UninstallReport::Escaped(QFile::decodeName(QByteArray::fromStdString(link))),
                 UninstallReport::Escaped(folders.prefix));
    // A record of another program folder in the same prefix would have the uninstaller take
    // that folder for its own and leave its own unnamed.
    if (!folders.programFolder.isEmpty() && !record.HasProgramFolder(folders.programFolder))
        return QStringLiteral("%1 is not installed here: its installation record names the program folder '%2', but "
                              "this uninstaller lies in '%3'. Nothing was removed.")
            .arg(shownProduct, UninstallReport::Escaped(record.programFolder),
                 UninstallReport::Escaped(folders.programFolder));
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
    return QStringLiteral("The installation record of %1 cannot be believed: %2. It is believed only where it and "
                          "every folder above it belong to root or to the user running the uninstaller, and nobody "
                          "else may write them. Nothing was removed.")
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
    const QString notThisOne = record_.prefix.isEmpty() ? QString() : NotThisInstallation(record_, folders_);
    if (!notThisOne.isEmpty()) {
        report_.Fail(notThisOne);
        return report_;
    }
    guard_ = DeletionGuard(record_);
    programFolderKept_ = false;
    hidingMounts_ = false;
    recordUnchanged_ = false;
    linkedData_ = DeletionGuard::LinkedData();
    droppedHosts_.clear();
    placesLeft_.clear();
    leftOutOfReach_.clear();
    listsSay_.clear();
    pluginFolders_ = PluginFolders(product);
    // The shared component's folder is read here, as the system-wide store names it before
    // its step changes the store.
    componentFolder_ = registry_.ReadRegistryText(
        RegistryRoot::LocalMachine, SubkeyOf(QStringLiteral("Software/Brevane/Shared Components"), Key(SharedComponentName)),
        product);
    NameMounts();
    KeepSharedData();
    // The user's steps come before the program folder goes: the user's settings folder may
    // lie in it.
    usersWork_ = user_.Work(product, guard_.ListedOutsideOwnFolders());
    RemoveProgramFolder(product);
    RemoveSharedComponentFolder(product);
    RemoveUsersShare();
    RemoveShortcuts();
    RemovePluginFolders(product);
    NameListedFilesLeft();
    RemoveUninstaller(product);
    // Linux keeps no list of installed programs outside its package manager, so there is
    // no entry to remove from one.
    return report_;
}

void ProductUninstaller::NameMounts()
{
    report_.BeginStep(QStringLiteral("Mounted file systems"));
    QStringList places = {record_.programFolder, guard_.SharedDataFolder()};
    places += record_.files;
    for (const auto& shortcut : record_.shortcuts)
        places.append(shortcut.second);
    for (const QString& folder : guard_.FoldersMade())
        places.append(guard_.Prefix() + QLatin1Char('/') + folder);
    QStringList trees = {record_.programFolder};
    for (const auto& plugin : pluginFolders_)
        trees.append(plugin.second);
    // The shared component's folder is looked at only to name a mount on it: whether it goes
    // is its step's to judge.
    trees.append(componentFolder_);
    mountedPlaces_ = places + trees;
    mountedTrees_ = trees;
    NameMountsMadeSince();
}

void ProductUninstaller::NameMountsMadeSince()
{
    for (const DeletionGuard::Mount& mount : guard_.FindMounts(mountedPlaces_, mountedTrees_)) {
        report_.Fail(QStringLiteral("left '%1': %2, and what the installation put below it stays unseen")
                         .arg(mount.path, mount.fault));
        // Nothing in the shared data folder is the uninstaller's to remove, mounted or not.
        if (guard_.IsInSharedDataFolder(mount.path))
            leftOutOfReach_.append(mount.path);
        else
            hidingMounts_ = true;
    }
}

void ProductUninstaller::KeepSharedData()
{
    report_.BeginStep(QStringLiteral("Shared data files"));
    const QString folder = guard_.SharedDataFolder();
    if (folder.isEmpty())
        return;
    // An earlier install made this place a link into its program folder; for the prefix
    // ~/.local it is the user's own settings folder, so the settings and pictures the user
    // saved there went through the link. They are the user's whatever the record lists, and
    // stay where the link leads them, the links on the way with them.
    linkedData_ = guard_.SharedDataLinkedInto(record_.programFolder);
    if (!linkedData_.folder.isEmpty()) {
        report_.Fail(QStringLiteral("left '%1' as it is, and the link '%2' that leads to it: an earlier install made "
                                    "that link the shared data folder, so settings and pictures of your own saved "
                                    "there lie in it, and stay, as does the uninstaller; move what is yours out of "
                                    "it (installing again does, where the link is the one the install wrote), make "
                                    "'%2' a folder of its own, and run the uninstaller again")
                         .arg(linkedData_.folder, folder));
        Left(linkedData_.folder);
    }
    const bool dataKeptAlready = !linkedData_.folder.isEmpty() && AtOrBelow(linkedData_.folder, linkedData_.data);
    if (!linkedData_.data.isEmpty() && !dataKeptAlready) {
        report_.Fail(QStringLiteral("left '%1' as it is: the shared data folder '%2' is a link, and where it leads "
                                    "cannot be proven (%3), while an earlier install's link led into '%1': settings "
                                    "and pictures of your own saved through it may lie there, and stay, as does the "
                                    "uninstaller; move what is yours out of it, make '%2' a folder of its own, and "
                                    "run the uninstaller again")
                         .arg(linkedData_.data, folder, linkedData_.unproven));
        Left(linkedData_.data);
    }
    // What a link leads to is no folder of the product's to look in.
    if (linkedData_.links.isEmpty() && linkedData_.unproven.isEmpty())
        NameWhatStaysInSharedData(folder);
}

void ProductUninstaller::NameWhatStaysInSharedData(const QString& folder)
{
    const QStringList listed = guard_.ListedInSharedDataFolder();
    if (guard_.ListsFilesWritten() && listed.isEmpty())
        return;
    // For the prefix ~/.local this is the user's own settings folder, and a site keeps its
    // own looks in it elsewhere: nothing in it is removed, and what may be the installation's
    // is named, for its owner to remove what is not theirs.
    const DeletionGuard::Verdict found = guard_.CheckOwnFolder(folder);
    if (found.outcome == DeletionGuard::Outcome::Refused) {
        report_.Fail(QStringLiteral("left '%1' as it is: %2").arg(folder, found.refusal));
        leftOutOfReach_.append(folder);
    }
    if (found.outcome != DeletionGuard::Outcome::Allowed)
        return;
    if (!guard_.ListsFilesWritten()) {
        report_.Fail(QStringLiteral("left '%1' as it is: the installation record does not list what the install "
                                    "wrote there, so nothing in it can be told from settings, pictures and manuals "
                                    "of your own, which stay; an uninstall never removes anything from it: remove "
                                    "what is not yours yourself")
                         .arg(folder));
        leftOutOfReach_.append(folder);
        return;
    }
    const QString why = guard_.KnowsWhatFilesWere()
                            ? QStringLiteral("the install wrote it there, and it is as the install wrote it")
                            : QStringLiteral("the installation record lists it, but cannot tell it from a file of yours");
    for (const QString& file : listed) {
        const DeletionGuard::Verdict verdict = guard_.CheckFile(file);
        // A file the user changed, saved over or put in its place is theirs, and one removed
        // or replaced since it was judged is no longer the one judged.
        if (verdict.outcome == DeletionGuard::Outcome::Missing || verdict.notTheInstallations
            || (verdict.outcome == DeletionGuard::Outcome::Allowed
                && verdict.folder.IdentityOf(verdict.name) != verdict.identity))
            continue;
        if (verdict.outcome == DeletionGuard::Outcome::Allowed)
            report_.Fail(QStringLiteral("left '%1': it lies in '%2', from which an uninstall never removes anything; "
                                        "%3: remove it yourself if it is not yours")
                             .arg(file, folder, why));
        else if (!verdict.refusal.isEmpty())
            report_.Fail(QStringLiteral("left '%1': %2").arg(file, verdict.refusal));
        leftOutOfReach_.append(QDir::cleanPath(file));
    }
}

void ProductUninstaller::RemoveProgramFolder(const QString& product)
{
    report_.BeginStep(QStringLiteral("Program folder"));
    // All but the uninstaller itself, which goes last (RemoveUninstaller), and what the
    // shared data folder's link leads to, which is the user's, with the links on the way.
    const QString programFolder = QDir::cleanPath(record_.programFolder);
    if (programFolder.isEmpty())
        return;
    const std::string usersSettings = KeptForUsersSettings();
    if (linkedData_.wholeProgramFolder || usersSettings == ".") {
        Left(programFolder);
        return;
    }
    std::vector<std::string> kept = UninstallerFiles;
    kept.insert(kept.end(), linkedData_.programFolderEntries.begin(), linkedData_.programFolderEntries.end());
    if (!usersSettings.empty())
        kept.push_back(usersSettings);
    const UninstallFileOperations::TreeLeft left = files_.DeleteFolderTree(record_.programFolder, product, false, kept);
    programFolderKept_ = left == UninstallFileOperations::TreeLeft::Removed
                         || left == UninstallFileOperations::TreeLeft::Stays;
    if (left == UninstallFileOperations::TreeLeft::Stays) {
        placesLeft_.append(programFolder);
    } else if (left == UninstallFileOperations::TreeLeft::Removed
               && (!linkedData_.programFolderEntries.empty() || !usersSettings.empty())) {
        const QString below = FirstBelow(programFolder, placesLeft_);
        if (!below.isEmpty())
            report_.Fail(QStringLiteral("left '%1': '%2' stays in it").arg(programFolder, below));
        placesLeft_.append(programFolder);
    }
}

std::string ProductUninstaller::KeptForUsersSettings()
{
    const QString entry = usersWork_.settingsInProgramFolder;
    // A name in the program folder, and nothing else, whatever the part says; one an earlier
    // install's link led the settings into stays and is named already (KeepSharedData).
    const std::string name = QFile::encodeName(entry).toStdString();
    const std::vector<std::string>& linked = linkedData_.programFolderEntries;
    if (entry.isEmpty() || entry == QLatin1String("..") || entry.contains(QLatin1Char('/'))
        || entry.contains(QChar(0)) || linkedData_.wholeProgramFolder
        || std::find(linked.begin(), linked.end(), name) != linked.end())
        return std::string();
    const QString programFolder = QDir::cleanPath(record_.programFolder);
    const QString place = entry == QLatin1String(".") ? programFolder : programFolder + QLatin1Char('/') + entry;
    if (!guard_.HoldsWhatTheInstallDidNotWrite(place))
        return std::string();
    report_.Fail(QStringLiteral("left '%1' as it is: your own settings folder '%2' lies in it, as the data folder "
                                "your session names (XDG_DATA_HOME) puts it there, and it holds what the install did "
                                "not write, which stays, as does the uninstaller; move what is yours out of it, let "
                                "XDG_DATA_HOME name a folder of your own (or none, for ~/.local/share), and run the "
                                "uninstaller again")
                     .arg(place, usersWork_.settingsFolder));
    if (entry != QLatin1String("."))
        Left(place);
    return name;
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
        Left(file);
        return;
    }
    // The component and its folder go only with the last product that uses it.
    const QStringList users = registry_.ListValueNames(root, key);
    if (users.size() == 1 && users.first() == product) {
        if (!componentFolder_.isEmpty()
            && files_.DeleteFolderTree(componentFolder_, Key(SharedComponentName), true)
                   == UninstallFileOperations::TreeLeft::Stays)
            Left(QDir::cleanPath(componentFolder_));
        DeleteTree(root, key, QString());
    }
    DeleteTree(root, key, product);
}

void ProductUninstaller::RemoveUsersShare()
{
    const QStringList& candidates = guard_.ListedOutsideOwnFolders();
    const UserWork& work = usersWork_;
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
    for (int i = 0; i < candidates.size(); ++i) {
        const size_t at = static_cast<size_t>(i);
        const bool goes = at < work.remove.size() && work.remove[at];
        listsSay_.insert(candidates.at(i), goes ? '1' : at < work.inUse.size() && work.inUse[at] ? '2' : '0');
        if (goes && files_.DeleteFile(candidates.at(i)))
            Left(candidates.at(i));
    }
}

void ProductUninstaller::RemoveShortcuts()
{
    report_.BeginStep(QStringLiteral("Shortcuts"));
    for (const auto& shortcut : record_.shortcuts) {
        if (shortcut.second.isEmpty() || shortcut.first == QLatin1String(UninstallerShortcut))
            continue;
        // The shared data folder's place is the user's settings folder, whatever stands there;
        // the links on the way to the user's files stay with them (KeepSharedData).
        const FolderHandle::Identity identity = guard_.IdentityAt(shortcut.second);
        if (guard_.IsInSharedDataFolder(shortcut.second)
            || std::find(linkedData_.linkIdentities.begin(), linkedData_.linkIdentities.end(), identity)
                   != linkedData_.linkIdentities.end())
            continue;
        if (files_.DeleteShortcut(shortcut.second))
            Left(shortcut.second);
    }
}

void ProductUninstaller::RemovePluginFolders(const QString& product)
{
    report_.BeginStep(QStringLiteral("Plug-in folders"));
    // The hosts' entries go from the record with its other changes, in one rewrite of it.
    for (const auto& plugin : pluginFolders_) {
        if (!plugin.second.isEmpty()
            && files_.DeleteFolderTree(plugin.second, product, true) == UninstallFileOperations::TreeLeft::Stays)
            Left(QDir::cleanPath(plugin.second));
        droppedHosts_.append(plugin.first);
    }
}

void ProductUninstaller::NameListedFilesLeft()
{
    report_.BeginStep(QStringLiteral("Other installed files"));
    // The folders whose steps remove what they hold, or keep it on purpose, and the places
    // those steps named already.
    QStringList handled = {QDir::cleanPath(componentFolder_)};
    for (const auto& plugin : pluginFolders_)
        handled.append(QDir::cleanPath(plugin.second));
    for (const auto& shortcut : record_.shortcuts)
        handled.append(QDir::cleanPath(shortcut.second));
    for (const QString& file : guard_.ListedOutsideOwnFolders()) {
        const QString place = QDir::cleanPath(file);
        const bool handledElsewhere = std::any_of(handled.begin(), handled.end(), [&](const QString& folder) {
            return folder.startsWith(QLatin1Char('/')) && AtOrBelow(place, folder);
        });
        if (handledElsewhere || listsSay_.value(file, '0') != '0')
            continue;
        const DeletionGuard::Verdict verdict = guard_.CheckFile(file);
        if (verdict.outcome == DeletionGuard::Outcome::Missing || (verdict.notTheInstallations && !verdict.unseen))
            continue;
        if (verdict.outcome == DeletionGuard::Outcome::Allowed)
            report_.Fail(QStringLiteral("left '%1': the installation wrote it, but no step of the uninstall removes it: "
                                        "it lies outside the product's folders, and no list of shared-component files "
                                        "in your settings lets it go, as another program may use it; remove it "
                                        "yourself if none does, and run the uninstaller again")
                             .arg(file));
        else if (verdict.unseen)
            report_.Fail(QStringLiteral("left '%1': %2, and no uninstall removes what it does not reach: remove it "
                                        "yourself if no other program uses it")
                             .arg(file, verdict.refusal));
        else if (!verdict.refusal.isEmpty())
            report_.Fail(QStringLiteral("left '%1': %2").arg(file, verdict.refusal));
        // What a link leads to no run reaches: the uninstaller does not stay for it.
        (verdict.unseen ? leftOutOfReach_ : placesLeft_).append(place);
    }
    NamePlacesOutOfReach();
}

void ProductUninstaller::NamePlacesOutOfReach()
{
    for (const DeletionGuard::PlaceOutOfReach& place : guard_.PlacesOutOfReach()) {
        if (!FollowedWay::SomethingAt(QFile::encodeName(place.path).toStdString()))
            continue;
        const QString where =
            place.climbs ? QStringLiteral("the installation record spells it with \"..\", which the uninstaller "
                                          "follows nowhere")
                         : QStringLiteral("it lies outside the installation's prefix '%1'").arg(guard_.Prefix());
        const QString what = place.folder ? QStringLiteral("the installation record names it as a folder the install "
                                                           "made, and %1; no uninstall removes what it does not reach: "
                                                           "remove it yourself if it is empty and no other program "
                                                           "uses it")
                                          : QStringLiteral("%1; no uninstall removes what it does not reach: remove it "
                                                           "yourself if no other program uses it");
        report_.Fail(QStringLiteral("left '%1': %2").arg(place.path, what.arg(where)));
        leftOutOfReach_.append(QDir::cleanPath(place.path));
    }
}

void ProductUninstaller::Left(const QString& path)
{
    placesLeft_.append(path);
}

QString ProductUninstaller::WhyTheUninstallerStays() const
{
    // What the installation put below a mount is still there, unseen: the uninstaller stays to
    // finish the job once nothing is mounted there.
    if (hidingMounts_)
        return QStringLiteral("kept the uninstaller and its link: the installation's places below the file systems "
                              "mounted in it are left; run it again once they are unmounted");
    if (!placesLeft_.isEmpty())
        return QStringLiteral("kept the uninstaller and its link: what is named above of the installation stays; run "
                              "it again once that can go, to remove the rest");
    if (recordUnchanged_)
        return QStringLiteral("kept the uninstaller and its link: the installation record could not be changed; run "
                              "it again once it can be");
    return QString();
}

QString ProductUninstaller::UninstallersLink() const
{
    for (const auto& shortcut : record_.shortcuts) {
        if (shortcut.first == QLatin1String(UninstallerShortcut))
            return QDir::cleanPath(shortcut.second);
    }
    return QString();
}

bool ProductUninstaller::HoldsTheUninstaller(const QString& path) const
{
    const QString link = UninstallersLink();
    return AtOrBelow(QDir::cleanPath(record_.programFolder), path) || (!link.isEmpty() && AtOrBelow(link, path));
}

UninstallFileOperations::FolderLeft ProductUninstaller::RemoveMadeFolder(const QString& folder, QStringList& stayers)
{
    const QString prefix = guard_.Prefix();
    const QString path = prefix + QLatin1Char('/') + folder;
    // A made folder at or below a mount point stays, and the record keeps naming it: what the
    // installation put there lies below the mount, unseen.
    const QString mount = guard_.MountAtOrAbove(path);
    UninstallFileOperations::FolderLeft left = UninstallFileOperations::FolderLeft::Named;
    if (mount.isEmpty())
        left = files_.DeleteEmptyFolder(prefix, folder);
    else if (mount != path)
        report_.Fail(QStringLiteral("left '%1': %2").arg(path, DeletionGuard::HiddenBelow(mount)));
    // One that stays for another program's files is no failure; one that stays for a place
    // named as staying is named with it.
    const QString below = left == UninstallFileOperations::FolderLeft::InUse ? FirstBelow(path, stayers) : QString();
    if (!below.isEmpty())
        report_.Fail(QStringLiteral("left '%1': '%2' stays in it").arg(path, below));
    if (left == UninstallFileOperations::FolderLeft::Named || left == UninstallFileOperations::FolderLeft::OutOfReach
        || !below.isEmpty())
        stayers.append(path);
    return left;
}

void ProductUninstaller::RemoveUninstaller(const QString& product)
{
    report_.BeginStep(QStringLiteral("Uninstaller"));
    NameMountsMadeSince();
    const QString prefix = guard_.Prefix();
    const QString programFolder = QDir::cleanPath(record_.programFolder);
    // The folders the installation made (the maker's among them, when they were not there
    // before) go once they are empty, each after the folders below it; one that was there
    // before the install is not the record's to name, and stays. Those that hold the
    // uninstaller or its link go after it, and stay with it.
    QStringList stayers = placesLeft_ + leftOutOfReach_;
    QStringList standing;
    QStringList holding;
    for (const QString& folder : prefix.isEmpty() ? QStringList() : guard_.FoldersMade()) {
        const QString path = prefix + QLatin1Char('/') + folder;
        if (HoldsTheUninstaller(path)) {
            holding.append(folder);
            continue;
        }
        const UninstallFileOperations::FolderLeft left = RemoveMadeFolder(folder, stayers);
        // A run again removes one that stayed for a reason of its own, once that is mended; one
        // behind a link no run reaches.
        if (left == UninstallFileOperations::FolderLeft::Named)
            Left(path);
        else if (left == UninstallFileOperations::FolderLeft::OutOfReach)
            leftOutOfReach_.append(path);
        if (left != UninstallFileOperations::FolderLeft::Gone)
            standing.append(path);
    }
    // The record is changed before the uninstaller goes, so that a run killed while it is
    // replaced leaves an uninstaller to finish it. It goes on naming the folders that hold the
    // uninstaller, as they still stand: a run killed after the change, before they went, removes
    // them as the installation's. Once they are gone the program folder is gone too, and an
    // install after that writes its record anew, without them.
    for (const QString& folder : holding)
        standing.append(prefix + QLatin1Char('/') + folder);
    if (!prefix.isEmpty() && !RewriteRecord(product, standing))
        recordUnchanged_ = true;
    const QString why = WhyTheUninstallerStays();
    if (!why.isEmpty()) {
        report_.Fail(why);
        for (const QString& uninstallers : {programFolder, UninstallersLink()}) {
            if (!uninstallers.isEmpty())
                stayers.append(uninstallers);
        }
    } else {
        // Killed from here on, the uninstaller in the program folder is there to run again
        // until its own last step.
        if (!UninstallersLink().isEmpty())
            files_.DeleteShortcut(UninstallersLink());
        // What the file system keeps of a part's program while it runs keeps the program
        // folder, and the made folders above it, which the uninstaller gone no run removes.
        if (programFolderKept_ && files_.DeleteKeptEntries(record_.programFolder, product, UninstallerFiles))
            stayers.append(programFolder);
    }
    for (const QString& folder : holding)
        RemoveMadeFolder(folder, stayers);
}

bool ProductUninstaller::RewriteRecord(const QString& product, const QStringList& standing)
{
    const QString key = InstallationKey::Path(product);
    const QString group = SettingsRegistry::GroupInFile(key);
    RecordRewrite rewrite(registry_.SettingsFile(InstallationKey::Root, key));
    for (const QString& host : droppedHosts_)
        rewrite.Drop(group + QLatin1Char('/') + InstallationKey::HostsSubkey() + QLatin1Char('/') + host);
    // Whatever stands where a removed folder was is someone else's from now on: an install
    // over what this uninstall left (a user's file keeps the program folder) must not claim
    // it. The record goes on naming only the made folders still standing.
    if (standing.size() != record_.folders.size()) {
        QList<QPair<QString, QString>> numbered;
        for (int i = 0; i < standing.size(); ++i)
            numbered.append({QString::number(i + 1), standing.at(i)});
        rewrite.Set(group + QLatin1Char('/') + InstallationKey::FoldersSubkey(), numbered);
    }
    if (rewrite.Replace())
        return true;
    report_.Fail(QStringLiteral("could not change the settings file '%1': %2")
                     .arg(registry_.SettingsFile(InstallationKey::Root, key), rewrite.Why()));
    return false;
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

void ProductUninstaller::DeleteTree(RegistryRoot root, const QString& key, const QString& subkey)
{
    if (!registry_.DeleteRegistryTree(root, key, subkey))
        ReportUnchangedSettings(root, key);
}

void ProductUninstaller::ReportUnchangedSettings(RegistryRoot root, const QString& key)
{
    report_.Fail(QStringLiteral("could not change the settings file '%1'").arg(registry_.SettingsFile(root, key)));
}

#include "uninstaller/ProductUninstaller.h"

#include "uninstaller/InstallationKey.h"
#include "uninstaller/LightroomHost.h"
#include "uninstaller/UserStoreCopy.h"

namespace {

// The second shared component: one value per product that uses it, named after the
// product, holding the component's folder (which is named after the component).
const char* const SharedComponentName = "Trundel";
// Files of the first shared component: one subkey per product, each value the full path
// of one file the product installed. Values directly under the key come from an older
// layout and belong to the maker's film filters.
const char* const SharedComponentFilesKey = "Software/Brevane/Shared Components/Quindle 3";
const char* const OlderLayoutOwner = "Tessary 3";

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

QString SubkeyOf(const QString& key, const QString& subkey)
{
    return key + QLatin1Char('/') + subkey;
}

} // namespace

ProductUninstaller::ProductUninstaller(const UninstallFolders& folders)
    : folders_(folders),
      registry_(folders.userSettings, folders.systemSettings),
      files_(guard_, report_)
{
}

bool ProductUninstaller::IsPlainProductName(const QString& product)
{
    if (product.isEmpty() || product == QLatin1String(".") || product.contains(QStringLiteral("..")))
        return false;
    for (const QChar character : product) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\') || character.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString ProductUninstaller::NotInstalledHere(const QString& product, const UninstallFolders& folders)
{
    if (folders.prefix.isEmpty())
        return QStringLiteral("%1 is not installed here: this uninstaller lies in no installed program folder, so it "
                              "knows no installation record. Nothing was removed.")
            .arg(product);
    const InstallationRecord record =
        InstallationRecord::Read(SettingsRegistry(QString(), folders.systemSettings), product);
    if (!record.Exists())
        return QStringLiteral("%1 is not installed here: %2 holds no installation record of it. Nothing was removed.")
            .arg(product, folders.systemSettings);
    if (!record.HasPrefix(folders.prefix))
        return QStringLiteral("%1 is not installed here: its installation record names the prefix '%2', but this "
                              "uninstaller lies in '%3'. Nothing was removed.")
            .arg(product, record.prefix, folders.prefix);
    return QString();
}

UninstallReport ProductUninstaller::UninstallProduct(const QString& product)
{
    report_ = UninstallReport();
    if (!IsPlainProductName(product)) {
        report_.Fail(QStringLiteral("\"%1\" is not a product name").arg(product));
        return report_;
    }
    // The record is in the system-wide store, which only the installer can write; the
    // guard takes the prefix and the manifest from it.
    record_ = InstallationRecord::Read(registry_, product);
    // A record that names another prefix than this uninstaller's own is not this
    // installation's: a moved or copied record, or one edited by hand.
    if (!record_.prefix.isEmpty() && !record_.HasPrefix(folders_.prefix)) {
        report_.Fail(NotInstalledHere(product, folders_));
        return report_;
    }
    guard_ = DeletionGuard(record_);
    RemoveSharedDataFiles();
    RemoveProgramFolder(product);
    RemoveSharedComponentFolder(product);
    RemoveEditorPreset(product);
    RemoveSharedComponentFiles(product);
    RemoveShortcuts();
    RemovePluginFolders(product);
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
    files_.DeleteFilesByPattern(QStringLiteral("*.pdf"), folder);
    files_.DeleteSettingSubfolders(folder);
}

void ProductUninstaller::RemoveProgramFolder(const QString& product)
{
    report_.BeginStep(QStringLiteral("Program folder"));
    if (!record_.programFolder.isEmpty())
        files_.DeleteFolderTree(record_.programFolder, product, false);
}

void ProductUninstaller::RemoveSharedComponentFolder(const QString& product)
{
    report_.BeginStep(QStringLiteral("Shared component folder"));
    const RegistryRoot root = RegistryRoot::LocalMachine;
    const QString key = SubkeyOf(QStringLiteral("Software/Brevane/Shared Components"), Key(SharedComponentName));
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

void ProductUninstaller::RemoveEditorPreset(const QString& product)
{
    report_.BeginStep(QStringLiteral("Lightroom preset"), UninstallReport::Source::User);
    const LightroomHost host(folders_.userData);
    const QString preset = product + QStringLiteral(".lrtemplate");
    if (host.IsInstalled())
        files_.DeleteFileBelow(folders_.userData, LightroomHost::PresetsSubfolder() + QLatin1Char('/') + preset);
}

void ProductUninstaller::RemoveSharedComponentFiles(const QString& product)
{
    report_.BeginStep(QStringLiteral("Shared component files"), UninstallReport::Source::User);
    const RegistryRoot root = RegistryRoot::CurrentUser;
    const QString key = Key(SharedComponentFilesKey);
    // The list is in the user's own store: it is read and changed as a private copy
    // and written back once, with the user's rights.
    UserStoreCopy store(folders_.userSettings, SettingsRegistry::FileBelowRoot(key));
    switch (store.Load()) {
    case UserStoreCopy::Loaded::Missing:
        return;
    case UserStoreCopy::Loaded::Refused:
        report_.Fail(QStringLiteral("left the settings file '%1' alone: %2").arg(store.FilePath(), store.Refusal()));
        return;
    case UserStoreCopy::Loaded::Copied:
        break;
    }
    SettingsRegistry copy(store.CopyFolder(), QString());
    if (!copy.MoveValuesIntoSubkey(root, key, Key(OlderLayoutOwner)))
        report_.Fail(QStringLiteral("could not change the settings file '%1'").arg(store.FilePath()));

    const QStringList ownFiles = copy.ReadAllTexts(root, SubkeyOf(key, product));
    QStringList otherProductsFiles;
    for (const QString& otherProduct : copy.ListSubkeyNames(root, key)) {
        if (otherProduct != product)
            otherProductsFiles += copy.ReadAllTexts(root, SubkeyOf(key, otherProduct));
    }
    // A file that another product lists is still in use (paths compare with case). The
    // list is in the user's own store, so a file it names goes only when the guard finds
    // it to be the installation's as well.
    for (const QString& file : ownFiles) {
        if (!file.isEmpty() && !otherProductsFiles.contains(file))
            files_.DeleteFile(file);
    }
    if (!copy.DeleteRegistryTree(root, key, product) || !store.Save())
        report_.Fail(QStringLiteral("could not change the settings file '%1': %2").arg(store.FilePath(), store.Refusal()));
}

void ProductUninstaller::RemoveShortcuts()
{
    report_.BeginStep(QStringLiteral("Shortcuts"));
    for (const auto& shortcut : record_.shortcuts) {
        if (!shortcut.second.isEmpty())
            files_.DeleteShortcut(shortcut.second);
    }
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

/*
 * Reads and writes the record of an installation in the settings registry. The product's key holds
 * the prefix and program folder, and two subkeys hold the shortcuts and the files; Read and Write
 * build the same keys, so one finds what the other stored.
 */
#include "uninstaller/InstallationRecord.h"

#include <QFile>
#include <sys/stat.h>

#include "uninstaller/InstallationKey.h"
#include "uninstaller/SettingsRegistry.h"

namespace {

QString SubkeyOf(const QString& key, const QString& subkey)
{
    return key + QLatin1Char('/') + subkey;
}

} // namespace

InstallationRecord InstallationRecord::Read(const SettingsRegistry& registry, const QString& product)
{
    const RegistryRoot root = InstallationKey::Root;
    const QString key = InstallationKey::Path(product);
    InstallationRecord record;
    record.product = product;
    record.programFolder = registry.ReadRegistryText(root, key, InstallationKey::ProgramFolderValue());
    record.prefix = registry.ReadRegistryText(root, key, InstallationKey::PrefixValue());
    // Without a recorded prefix, one is derived from the program folder, which must therefore be
    // read first.
    if (record.prefix.isEmpty())
        record.prefix = InstallationKey::PrefixOfProgramFolder(record.programFolder, product);
    const QString shortcutsKey = SubkeyOf(key, InstallationKey::ShortcutsSubkey());
    for (const QString& name : registry.ListValueNames(root, shortcutsKey))
        record.shortcuts.append({name, registry.ReadRegistryText(root, shortcutsKey, name)});
    const QString filesKey = SubkeyOf(key, InstallationKey::FilesSubkey());
    // The value names only number the files, so just the paths are kept.
    for (const QString& name : registry.ListValueNames(root, filesKey))
        record.files.append(registry.ReadRegistryText(root, filesKey, name));
    return record;
}

// Compares device and inode, so two spellings of a folder, or a link to it, count as the same. An
// empty or unreachable folder on either side gives false.
bool InstallationRecord::HasPrefix(const QString& folder) const
{
    struct stat recorded = {};
    struct stat given = {};
    return !prefix.isEmpty() && !folder.isEmpty() && ::stat(QFile::encodeName(prefix).constData(), &recorded) == 0
           && ::stat(QFile::encodeName(folder).constData(), &given) == 0 && recorded.st_dev == given.st_dev
           && recorded.st_ino == given.st_ino;
}

bool InstallationRecord::Write(const QString& systemSettingsFolder) const
{
    SettingsRegistry registry(QString(), systemSettingsFolder);
    const RegistryRoot root = InstallationKey::Root;
    const QString key = InstallationKey::Path(product);
    const QString shortcutsKey = SubkeyOf(key, InstallationKey::ShortcutsSubkey());
    const QString filesKey = SubkeyOf(key, InstallationKey::FilesSubkey());
    QList<QPair<QString, QString>> numberedFiles;
    // Two files become the values "1" and "2".
    for (int i = 0; i < files.size(); ++i)
        numberedFiles.append({QString::number(i + 1), files.at(i)});
    // Both lists are cleared before writing: where three files were recorded and now two are, the
    // value "3" would otherwise stay.
    bool written = registry.DeleteRegistryTree(root, key, InstallationKey::ShortcutsSubkey());
    // The call stands before "&& written" so that each step runs even after an earlier one failed,
    // while the result still tells of the failure.
    written = registry.DeleteRegistryTree(root, key, InstallationKey::FilesSubkey()) && written;
    written = registry.WriteRegistryTexts(root, key,
                                          {{InstallationKey::PrefixValue(), prefix},
                                           {InstallationKey::ProgramFolderValue(), programFolder}})
              && written;
    written = registry.WriteRegistryTexts(root, shortcutsKey, shortcuts) && written;
    return registry.WriteRegistryTexts(root, filesKey, numberedFiles) && written;
}

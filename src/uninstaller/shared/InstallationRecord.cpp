/*
 * Loads an installation's record from text values below the product's registry key and stores it
 * there again. Files and their identities lie in separate subkeys and are joined by value name:
 * Write gives both the same number, and Read pairs them by it. WriteFolders replaces the folder
 * list alone and is also one step of Write. Both writers carry on after a failed step and answer
 * true only when every step succeeded.
 */
#include "uninstaller/shared/InstallationRecord.h"

#include <QFile>
#include <sys/stat.h>

#include "uninstaller/shared/InstallationKey.h"
#include "uninstaller/shared/SettingsRegistry.h"

namespace {

QString SubkeyOf(const QString& key, const QString& subkey)
{
    return key + QLatin1Char('/') + subkey;
}

// Whether both paths lead to the same folder on the same device, however each is spelled;
// false when either is not there.
bool SameFolder(const QString& recorded, const QString& given)
{
    // stat follows links, so a link to a folder matches the folder itself. An empty path is ruled
    // out before any stat, and a failed one makes the answer false.
    struct stat recordedStatus = {};
    struct stat givenStatus = {};
    return !recorded.isEmpty() && !given.isEmpty()
           && ::stat(QFile::encodeName(recorded).constData(), &recordedStatus) == 0
           && ::stat(QFile::encodeName(given).constData(), &givenStatus) == 0
           && recordedStatus.st_dev == givenStatus.st_dev && recordedStatus.st_ino == givenStatus.st_ino;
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
    // Missing or non-numeric text becomes 0, which Write does not store.
    record.format = registry.ReadRegistryText(root, key, InstallationKey::FormatValue()).toInt();
    // Needs programFolder, so it comes after that value is read; a recorded prefix takes
    // precedence over the derived one.
    if (record.prefix.isEmpty())
        record.prefix = InstallationKey::PrefixOfProgramFolder(record.programFolder, product);
    const QString shortcutsKey = SubkeyOf(key, InstallationKey::ShortcutsSubkey());
    for (const QString& name : registry.ListValueNames(root, shortcutsKey))
        record.shortcuts.append({name, registry.ReadRegistryText(root, shortcutsKey, name)});
    const QString filesKey = SubkeyOf(key, InstallationKey::FilesSubkey());
    const QString identitiesKey = SubkeyOf(key, InstallationKey::IdentitiesSubkey());
    const QStringList names = registry.ListValueNames(root, filesKey);
    const QStringList files = registry.ReadAllTexts(root, filesKey);
    const QStringList identityNames = registry.ListValueNames(root, identitiesKey);
    const QStringList identities = registry.ReadAllTexts(root, identitiesKey);
    record.folders = registry.ReadAllTexts(root, SubkeyOf(key, InstallationKey::FoldersSubkey()));
    // The i-th name belongs to the i-th text, so both lists must come in the same order; the
    // shorter one ends the loop.
    for (int i = 0; i < names.size() && i < files.size(); ++i) {
        record.files.append(files.at(i));
        // Looked up by name, not position, because a file may have no identity: with files 1, 2, 3
        // and identities 1, 3, file 3 at index 2 finds its identity at index 1.
        const int identity = identityNames.indexOf(names.at(i));
        // A file without a usable identity stays listed but gets no entry in identities, so Write
        // gives it none either.
        if (identity >= 0 && identity < identities.size() && !identities.at(identity).isEmpty())
            record.identities.insert(files.at(i), identities.at(identity));
    }
    return record;
}

bool InstallationRecord::HasPrefix(const QString& folder) const
{
    return SameFolder(prefix, folder);
}

// Both folders must exist when this is asked: once the program folder is deleted, the answer is
// false even for the same path.
bool InstallationRecord::HasProgramFolder(const QString& folder) const
{
    return SameFolder(programFolder, folder);
}

bool InstallationRecord::WriteFolders(const QString& systemSettingsFolder) const
{
    SettingsRegistry registry(QString(), systemSettingsFolder);
    const QString key = InstallationKey::Path(product);
    QList<QPair<QString, QString>> numberedFolders;
    for (int i = 0; i < folders.size(); ++i)
        numberedFolders.append({QString::number(i + 1), folders.at(i)});
    // The old list goes first, or a shorter new one could leave old numbers behind: after five
    // folders, writing three would replace 1 to 3 and keep 4 and 5. The result is held back so
    // that the new list is written even when deleting failed.
    const bool deleted = registry.DeleteRegistryTree(InstallationKey::Root, key, InstallationKey::FoldersSubkey());
    return registry.WriteRegistryTexts(InstallationKey::Root, SubkeyOf(key, InstallationKey::FoldersSubkey()),
                                       numberedFolders)
           && deleted;
}

bool InstallationRecord::Write(const QString& systemSettingsFolder) const
{
    SettingsRegistry registry(QString(), systemSettingsFolder);
    const RegistryRoot root = InstallationKey::Root;
    const QString key = InstallationKey::Path(product);
    const QString shortcutsKey = SubkeyOf(key, InstallationKey::ShortcutsSubkey());
    const QString filesKey = SubkeyOf(key, InstallationKey::FilesSubkey());
    const QString identitiesKey = SubkeyOf(key, InstallationKey::IdentitiesSubkey());
    QList<QPair<QString, QString>> numberedFiles;
    QList<QPair<QString, QString>> numberedIdentities;
    for (int i = 0; i < files.size(); ++i) {
        numberedFiles.append({QString::number(i + 1), files.at(i)});
        // The identity takes its file's number, leaving a gap where a file has none; numbering
        // identities on their own would pair them with the wrong files in Read.
        if (identities.contains(files.at(i)))
            numberedIdentities.append({QString::number(i + 1), identities.value(files.at(i))});
    }
    bool written = registry.DeleteRegistryTree(root, key, InstallationKey::ShortcutsSubkey());
    // The call stands left of && so that it runs even when an earlier step failed; the other way
    // round, one failure would skip all later steps.
    written = registry.DeleteRegistryTree(root, key, InstallationKey::FilesSubkey()) && written;
    written = registry.DeleteRegistryTree(root, key, InstallationKey::IdentitiesSubkey()) && written;
    written = WriteFolders(systemSettingsFolder) && written;
    written = registry.WriteRegistryTexts(root, identitiesKey, numberedIdentities) && written;
    if (format > 0)
        written = registry.WriteRegistryText(root, key, InstallationKey::FormatValue(), QString::number(format))
                  && written;
    written = registry.WriteRegistryTexts(root, key,
                                          {{InstallationKey::PrefixValue(), prefix},
                                           {InstallationKey::ProgramFolderValue(), programFolder}})
              && written;
    written = registry.WriteRegistryTexts(root, shortcutsKey, shortcuts) && written;
    // The file list comes last, after the identities it is joined with, and its result completes
    // the answer for the whole record.
    return registry.WriteRegistryTexts(root, filesKey, numberedFiles) && written;
}

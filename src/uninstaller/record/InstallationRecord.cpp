/*
 * Turns the record of one installation into an object and back into the settings store. Reading
 * collects the single values, then the shortcuts, files, folders and identities from their
 * subkeys, and joins each file to its identity through the value name both share. Writing numbers
 * the lists afresh, queues all changes in a RecordRewrite and lets its Replace put them on disk in
 * one go. The two directions must agree on that shared numbering, or a file would be read back
 * with another file's identity.
 */
#include "uninstaller/record/InstallationRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "uninstaller/record/InstallationKey.h"
#include "uninstaller/record/RecordRewrite.h"
#include "uninstaller/record/SettingsRegistry.h"

namespace {

QString SubkeyOf(const QString& key, const QString& subkey)
{
    return key + QLatin1Char('/') + subkey;
}

// Whether both paths lead to the same folder on the same device, however each is spelled;
// false when either is not there.
bool SameFolder(const QString& recorded, const QString& given)
{
    // stat follows symbolic links, so a path through a link matches the folder it leads to. Inode
    // numbers repeat across file systems, hence the device is compared too. An empty path matches
    // nothing, not even another empty one.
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
    // Text that is empty or no number becomes 0, which KeepsIdentities takes for an older record.
    record.format = registry.ReadRegistryText(root, key, InstallationKey::FormatValue()).toInt();
    // A program folder "/opt/a/lib/Caskel/P" of product "P" gives the prefix "/opt/a"; one laid
    // out otherwise leaves the prefix empty.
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
    // Names and paths are paired by position, so both lists must come in the same order; the
    // shorter one bounds the loop.
    for (int i = 0; i < names.size() && i < files.size(); ++i) {
        record.files.append(files.at(i));
        // Identities are looked up by value name, not by position, because files without one leave
        // gaps in the numbering.
        const int identity = identityNames.indexOf(names.at(i));
        // An empty identity counts as none, so the file stays in the manifest without an entry in
        // the hash.
        if (identity >= 0 && identity < identities.size() && !identities.at(identity).isEmpty())
            record.identities.insert(files.at(i), identities.at(identity));
    }
    return record;
}

bool InstallationRecord::HasPrefix(const QString& folder) const
{
    return SameFolder(prefix, folder);
}

bool InstallationRecord::HasProgramFolder(const QString& folder) const
{
    return SameFolder(programFolder, folder);
}

bool InstallationRecord::Write(const QString& systemSettingsFolder, QString* why) const
{
    const QString key = InstallationKey::Path(product);
    const QString group = SettingsRegistry::GroupInFile(key) + QLatin1Char('/');
    const QString file = SettingsRegistry(QString(), systemSettingsFolder).SettingsFile(InstallationKey::Root, key);
    QList<QPair<QString, QString>> numberedFiles;
    QList<QPair<QString, QString>> numberedIdentities;
    QList<QPair<QString, QString>> numberedFolders;
    for (int i = 0; i < files.size(); ++i) {
        numberedFiles.append({QString::number(i + 1), files.at(i)});
        // The identity takes its file's number: of three files where the second has none, the
        // identities are named "1" and "3".
        if (identities.contains(files.at(i)))
            numberedIdentities.append({QString::number(i + 1), identities.value(files.at(i))});
    }
    for (int i = 0; i < folders.size(); ++i)
        numberedFolders.append({QString::number(i + 1), folders.at(i)});
    if (!QDir().mkpath(QFileInfo(file).path())) {
        if (why)
            *why = QStringLiteral("its folder could not be made");
        return false;
    }
    // The whole record in one replacement of its file: saved part by part, a full disk or a stop
    // between two saves left a record without the files list, and nothing could remove them. It
    // is written through no link, as the uninstaller reads it; a staging folder (DESTDIR) given
    // through one is taken as it lies.
    const QFileInfo folder(QFileInfo(file).path());
    // canonicalFilePath is empty for a folder that does not exist, so mkpath has to come first.
    // Only the folder is resolved; the file's own name is appended as it is, and Replace refuses
    // to open a link there.
    RecordRewrite rewrite(folder.canonicalFilePath() + QLatin1Char('/') + QFileInfo(file).fileName());
    // Set drops the whole group before adding, so an empty list clears the earlier entries, and
    // three files written over five leave no "4" or "5" behind. Nothing reaches the disk before
    // Replace.
    rewrite.Set(group + InstallationKey::ShortcutsSubkey(), shortcuts);
    rewrite.Set(group + InstallationKey::FilesSubkey(), numberedFiles);
    rewrite.Set(group + InstallationKey::IdentitiesSubkey(), numberedIdentities);
    rewrite.Set(group + InstallationKey::FoldersSubkey(), numberedFolders);
    if (format > 0)
        rewrite.SetValue(group + InstallationKey::FormatValue(), QString::number(format));
    rewrite.SetValue(group + InstallationKey::PrefixValue(), prefix);
    rewrite.SetValue(group + InstallationKey::ProgramFolderValue(), programFolder);
    if (rewrite.Replace())
        return true;
    if (why)
        *why = rewrite.Why();
    return false;
}

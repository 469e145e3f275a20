/*
 * Turns a key of the settings store into one INI file and a group inside it, then reads, writes or
 * deletes there through QSettings. Each call that touches values goes through OpenKey, which
 * builds a fresh QSettings object for that call alone, so the class itself holds only the two root
 * folders. Reads pass their values through TextOf, and changes end in Saved, which turns the
 * outcome into the returned bool.
 */
#include "uninstaller/record/SettingsRegistry.h"

#include <QSettings>
#include <QVariant>

namespace {

QString TextOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // The list a, b becomes "a", a NUL, then "b", with no NUL after the last text.
        return value.toStringList().join(QChar(0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return QString();
    }
}

bool Saved(QSettings& settings)
{
    // QSettings holds changes in memory until a sync, so the status is asked for only afterwards;
    // asked before, it could not tell of a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

SettingsRegistry::SettingsRegistry(const QString& userSettingsFolder, const QString& systemSettingsFolder)
    : userSettingsFolder_(userSettingsFolder), systemSettingsFolder_(systemSettingsFolder)
{
}

QString SettingsRegistry::FileBelowRoot(const QString& key)
{
    // Empty parts are skipped, so doubled or trailing slashes make no difference.
    // "Software/Caskel/Ombrel/installation" gives "Caskel/Ombrel.conf", while "Software/Caskel"
    // has only two parts and names no file.
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts.at(0) != QLatin1String("Software"))
        return QString();
    return parts.at(1) + QLatin1Char('/') + parts.at(2) + QStringLiteral(".conf");
}

QString SettingsRegistry::SettingsFile(RegistryRoot root, const QString& key) const
{
    const QString folder = root == RegistryRoot::CurrentUser ? userSettingsFolder_ : systemSettingsFolder_;
    const QString file = FileBelowRoot(key);
    if (folder.isEmpty() || file.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + file;
}

QString SettingsRegistry::GroupInFile(const QString& key)
{
    // "Software/Caskel/Ombrel/installation/folders" gives "installation/folders"; a key of just
    // three parts gives an empty group, the top level of the file. The first part is not checked
    // here: OpenKey has SettingsFile do that first.
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).mid(3).join(QLatin1Char('/'));
}

std::unique_ptr<QSettings> SettingsRegistry::OpenKey(RegistryRoot root, const QString& key) const
{
    const QString file = SettingsFile(root, key);
    if (file.isEmpty())
        return nullptr;
    // Naming the file and format keeps QSettings to this one file, without the fallbacks it uses
    // when given an organisation and application.
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    const QString group = GroupInFile(key);
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}

QStringList SettingsRegistry::ListValueNames(RegistryRoot root, const QString& key) const
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    return settings ? settings->childKeys() : QStringList();
}

QStringList SettingsRegistry::ListSubkeyNames(RegistryRoot root, const QString& key) const
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    return settings ? settings->childGroups() : QStringList();
}

QString SettingsRegistry::ReadRegistryText(RegistryRoot root, const QString& key, const QString& valueName) const
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    if (!settings || valueName.isEmpty())
        return QString();
    // A missing value arrives as an invalid QVariant, which TextOf turns into an empty text, so
    // callers cannot tell it from a value that is empty.
    return TextOf(settings->value(valueName));
}

QStringList SettingsRegistry::ReadAllTexts(RegistryRoot root, const QString& key) const
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    QStringList texts;
    if (settings) {
        for (const QString& name : settings->childKeys())
            texts.append(TextOf(settings->value(name)));
    }
    return texts;
}

bool SettingsRegistry::WriteRegistryText(RegistryRoot root, const QString& key, const QString& valueName,
                                         const QString& text)
{
    return WriteRegistryTexts(root, key, {{valueName, text}});
}

bool SettingsRegistry::WriteRegistryTexts(RegistryRoot root, const QString& key,
                                          const QList<QPair<QString, QString>>& values)
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    if (!settings)
        return false;
    for (const auto& value : values) {
        if (value.first.isEmpty())
            return false;
        settings->setValue(value.first, value.second);
    }
    return Saved(*settings);
}

bool SettingsRegistry::DeleteRegistryValue(RegistryRoot root, const QString& key, const QString& valueName)
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    if (!settings || valueName.isEmpty())
        return false;
    // A value already gone counts as success, and the file is not written for it.
    if (!settings->contains(valueName))
        return true;
    settings->remove(valueName);
    return Saved(*settings);
}

bool SettingsRegistry::DeleteRegistryTree(RegistryRoot root, const QString& key, const QString& subkey)
{
    const std::unique_ptr<QSettings> settings = OpenKey(root, key);
    if (!settings)
        return false;
    // This group nests in the one OpenKey began: "folders" under the key's group "installation"
    // makes "installation/folders", and the names listed and removed below are relative to that.
    if (!subkey.isEmpty())
        settings->beginGroup(subkey);
    // Both lists are taken before anything is removed. A name that is both a value and a subgroup
    // stands in both, and removing it a second time does nothing.
    const QStringList values = settings->childKeys();
    const QStringList subkeys = settings->childGroups();
    // Removing what is not there would still rewrite (or create) the file.
    if (values.isEmpty() && subkeys.isEmpty())
        return true;
    // Entry by entry: removing the group itself would also take a value of the same
    // name beside it, which in the store's model is not part of the subkey.
    for (const QString& name : values + subkeys)
        settings->remove(name);
    return Saved(*settings);
}

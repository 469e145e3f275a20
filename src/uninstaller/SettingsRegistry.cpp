/*
 * Presents slash-separated keys holding named values on top of ini files that QSettings reads and
 * writes. The second and third parts of a key choose the file, below the user's or the system's
 * folder, and the parts after them the group inside it; the methods that read or change values all
 * go through SettingsFile and Locate for this. No QSettings object outlives a call, and the
 * methods that change something answer whether the change reached the file.
 */
#include "uninstaller/SettingsRegistry.h"

#include <QSettings>
#include <QVariant>

namespace {

// Where a key lives: its file and the group path inside it.
struct KeyLocation
{
    QString file;
    QString group;
};

// An empty side adds no slash: "a" and "b" give "a/b", while an empty group and "b" give "b". A
// key of just three parts has an empty group, so its values lie at the top of the file.
QString JoinGroup(const QString& group, const QString& name)
{
    if (group.isEmpty())
        return name;
    if (name.isEmpty())
        return group;
    return group + QLatin1Char('/') + name;
}

QString TextOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // QSettings reads an ini value with unquoted commas as a list. The items are joined by a
        // NUL character, which keeps them apart even where one holds a space or comma.
        return value.toStringList().join(QChar(0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        // A value that is not there arrives as an invalid variant and ends here too, so callers
        // cannot tell it from an empty text.
        return QString();
    }
}

// The group of a key "Software/<Organisation>/<Application>/<group>..." inside its file.
KeyLocation Locate(const QString& file, const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "Software/Org/App/x/y" gives the group "x/y". The file is passed through even when empty,
    // and callers test that before they use the location.
    return {file, parts.mid(3).join(QLatin1Char('/'))};
}

bool Saved(QSettings& settings)
{
    // Without this the write would wait for the destructor, when its failure could no longer be
    // answered; status() tells of it only after the sync.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

SettingsRegistry::SettingsRegistry(const QString& userSettingsFolder, const QString& systemSettingsFolder)
    : userSettingsFolder_(userSettingsFolder), systemSettingsFolder_(systemSettingsFolder)
{
}

QString SettingsRegistry::SettingsFile(RegistryRoot root, const QString& key) const
{
    const QString folder = root == RegistryRoot::CurrentUser ? userSettingsFolder_ : systemSettingsFolder_;
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The empty answer means that the key has no file: the folder of its root was not given, or
    // the key is too short or begins otherwise. Reading then finds nothing, and writing or
    // deleting answers false.
    if (folder.isEmpty() || parts.size() < 3 || parts.at(0) != QLatin1String("Software"))
        return QString();
    return folder + QLatin1Char('/') + parts.at(1) + QLatin1Char('/') + parts.at(2) + QStringLiteral(".conf");
}

QStringList SettingsRegistry::ListValueNames(RegistryRoot root, const QString& key) const
{
    const KeyLocation location = Locate(SettingsFile(root, key), key);
    if (location.file.isEmpty())
        return {};
    QSettings settings(location.file, QSettings::IniFormat);
    settings.beginGroup(location.group);
    return settings.childKeys();
}

QStringList SettingsRegistry::ListSubkeyNames(RegistryRoot root, const QString& key) const
{
    const KeyLocation location = Locate(SettingsFile(root, key), key);
    if (location.file.isEmpty())
        return {};
    QSettings settings(location.file, QSettings::IniFormat);
    settings.beginGroup(location.group);
    return settings.childGroups();
}

QString SettingsRegistry::ReadRegistryText(RegistryRoot root, const QString& key, const QString& valueName) const
{
    const KeyLocation location = Locate(SettingsFile(root, key), key);
    if (location.file.isEmpty() || valueName.isEmpty())
        return QString();
    QSettings settings(location.file, QSettings::IniFormat);
    return TextOf(settings.value(JoinGroup(location.group, valueName)));
}

bool SettingsRegistry::WriteRegistryText(RegistryRoot root, const QString& key, const QString& valueName,
                                         const QString& text)
{
    const KeyLocation location = Locate(SettingsFile(root, key), key);
    if (location.file.isEmpty() || valueName.isEmpty())
        return false;
    QSettings settings(location.file, QSettings::IniFormat);
    settings.setValue(JoinGroup(location.group, valueName), text);
    return Saved(settings);
}

bool SettingsRegistry::DeleteRegistryValue(RegistryRoot root, const QString& key, const QString& valueName)
{
    const KeyLocation location = Locate(SettingsFile(root, key), key);
    if (location.file.isEmpty() || valueName.isEmpty())
        return false;
    QSettings settings(location.file, QSettings::IniFormat);
    const QString path = JoinGroup(location.group, valueName);
    // A value already absent counts as deleted, and returning here leaves the file unwritten.
    if (!settings.contains(path))
        return true;
    settings.remove(path);
    return Saved(settings);
}

bool SettingsRegistry::DeleteRegistryTree(RegistryRoot root, const QString& key, const QString& subkey)
{
    const KeyLocation location = Locate(SettingsFile(root, key), key);
    if (location.file.isEmpty())
        return false;
    QSettings settings(location.file, QSettings::IniFormat);
    // An empty subkey names the key itself, whose whole content then goes.
    settings.beginGroup(JoinGroup(location.group, subkey));
    // Direct children are enough, since remove() on a group's name takes everything below it as
    // well.
    const QStringList values = settings.childKeys();
    const QStringList subkeys = settings.childGroups();
    // Removing what is not there would still rewrite (or create) the file.
    if (values.isEmpty() && subkeys.isEmpty())
        return true;
    // Entry by entry: removing the group itself would also take a value of the same
    // name beside it, which in the store's model is not part of the subkey.
    for (const QString& name : values + subkeys)
        settings.remove(name);
    settings.endGroup();
    return Saved(settings);
}

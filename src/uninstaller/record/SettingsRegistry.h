#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// The two stores a key lives in: the current user's settings and the system-wide ones.
enum class RegistryRoot
{
    CurrentUser,
    LocalMachine
};

// Keys and values of the settings store, addressed the way the program's QSettings
// objects address them. A key "Software/<Organisation>/<Application>/<group>..." is the
// group path inside the INI file <root folder>/<Organisation>/<Application>.conf; a
// key's values are that group's keys and its subkeys are its child groups.
//
// Each root is exactly one file, never merged with the other root's (QSettings' usual
// fallbacks would let a value in one file hide a deletion in the other). Reading never
// creates a file; writing and deleting report whether the file could be changed.
class SettingsRegistry
{
public:
    SettingsRegistry(const QString& userSettingsFolder, const QString& systemSettingsFolder);

    // Value names and subkey names in the store's (sorted) order; empty for a missing key.
    QStringList ListValueNames(RegistryRoot root, const QString& key) const;
    QStringList ListSubkeyNames(RegistryRoot root, const QString& key) const;

    // A value as text: text values as they stand, a list of texts joined with NUL
    // characters (as multi-string values read), numbers in decimal; empty for a missing
    // value or one of any other type.
    QString ReadRegistryText(RegistryRoot root, const QString& key, const QString& valueName) const;
    // Every value of a key as text (as ReadRegistryText reads each), in the order of
    // their names; the file is read once, however many values the key has.
    QStringList ReadAllTexts(RegistryRoot root, const QString& key) const;

    bool WriteRegistryText(RegistryRoot root, const QString& key, const QString& valueName, const QString& text);
    // Several values (name, text) of one key, saved together: the file is written once.
    bool WriteRegistryTexts(RegistryRoot root, const QString& key, const QList<QPair<QString, QString>>& values);
    bool DeleteRegistryValue(RegistryRoot root, const QString& key, const QString& valueName);
    // Deletes the subkey with everything below it; an empty subkey name deletes
    // everything below the key itself. Nothing there counts as success.
    bool DeleteRegistryTree(RegistryRoot root, const QString& key, const QString& subkey);

    // The file that holds a key, relative to its root's folder; empty when the key names no file.
    static QString FileBelowRoot(const QString& key);
    // The group a key is within its file: the parts after "Software/<Organisation>/<Application>".
    static QString GroupInFile(const QString& key);
    // The file that holds a key, for messages; empty when the key names no file.
    QString SettingsFile(RegistryRoot root, const QString& key) const;

private:
    // The key's file, positioned in the key's group; null when the key names no file.
    std::unique_ptr<QSettings> OpenKey(RegistryRoot root, const QString& key) const;

    QString userSettingsFolder_;
    QString systemSettingsFolder_;
};

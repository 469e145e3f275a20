#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "uninstaller/record/InstallationKey.h"

class SettingsRegistry;

// What an installation writes into the installation key, so the uninstaller can remove
// exactly what was installed: the prefix, the program folder, one value per shortcut (a
// name and the shortcut's full path), the manifest of every file and link the install
// wrote and the folders it made. The key lives in the system-wide store, which only the
// installer can write.
class InstallationRecord
{
public:
    QString product;
    QString prefix;
    QString programFolder;
    QList<QPair<QString, QString>> shortcuts;
    QStringList files;
    // The folders the install made, by their full paths; empty for a record written before
    // they were kept.
    QStringList folders;
    // What each file of the manifest was when the install wrote it (FileIdentity), by its
    // path; empty for a record written before this was kept.
    QHash<QString, QString> identities;
    // The record's format (InstallationKey::FormatValue); 0 for an older record.
    int format = 0;

    // The record of a product as the store holds it. A record written before the prefix
    // and the manifest were kept has neither: its prefix is the one its program folder
    // (<prefix>/lib/Caskel/<product>) lies in, and its files are unknown.
    static InstallationRecord Read(const SettingsRegistry& registry, const QString& product);

    // Whether the store holds a record of the product at all.
    bool Exists() const { return !prefix.isEmpty() || !programFolder.isEmpty(); }
    // Whether the record's prefix is the given folder itself (the same folder on the same
    // device, however either path is spelled); false when either is not there.
    bool HasPrefix(const QString& folder) const;
    // Whether the record's program folder is the given folder itself, as HasPrefix tells it.
    bool HasProgramFolder(const QString& folder) const;

    // Whether the record lists the files the install wrote.
    bool HasManifest() const { return !files.isEmpty(); }
    // Whether the record's format keeps what each file is: then a file without an
    // identity is no file the install wrote, rather than one of an older record.
    bool KeepsIdentities() const { return format >= InstallationKey::FormatWithIdentities; }

    // Writes the record (with its format, when it has one) into the system-wide store in the
    // given folder, replacing the shortcuts, files and folders of an earlier installation and
    // keeping every other setting there, in one replacement of the file (RecordRewrite): whoever
    // reads it finds the earlier record whole or this one whole. False, with why saying why
    // when given, when the record stays as it was.
    bool Write(const QString& systemSettingsFolder, QString* why = nullptr) const;
};

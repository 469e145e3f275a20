#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "uninstaller/FolderHandle.h"
#include "uninstaller/IniFormat.h"

// The list of the first shared component's files in the user's settings store
// (Brevane/Shared Components.conf, group "Quindle 3"): one subkey per product, each value
// the path of a file the product installed; values directly under the group come from an
// older layout and belong to the maker's film filters ("Tessary 3").
//
// For one product it finds the files the product lists that no other product lists (those
// that may go), moves the older layout's values into their owner's subkey, and removes the
// product's subkey. The file is read once, whole but bounded (MostBytes, MostLines), worked
// on line by line where it lies, with every line it does not change kept as it was, and
// written back at once (a new file renamed over it) or not at all: any list under the
// bounds takes a fraction of a second and a few tens of MB.
//
// It works with the rights of the process that runs it, which is the user whose store it
// is; run as root, it reaches the store only through folders no one else can change.
class SharedComponentList
{
public:
    static constexpr qint64 MostBytes = 16 * 1024 * 1024;
    static constexpr int MostLines = 400000;

    // The store file below the user's settings folder (XDG_CONFIG_HOME).
    explicit SharedComponentList(const QString& settingsFolder);

    enum class Loaded
    {
        Read,
        Missing, // no such file: nothing to change
        Refused  // Refusal() says why
    };
    Loaded Load();

    // Works out what the product's removal changes: which of the files it lists no other
    // product lists (OwnFilesToGo), and the file's new text.
    void RemoveProduct(const QString& product);
    // The product's own files that no other product lists, in the order of the file.
    const QStringList& OwnFilesToGo() const { return ownFilesToGo_; }
    // Writes the new text back when it differs; false with Refusal() when it could not.
    bool Save();

    // The store file's path, for messages.
    QString FilePath() const;
    QString Refusal() const { return refusal_; }

private:
    // What a line of the group is to the product's removal.
    enum class Role
    {
        OlderValue,  // a value directly under the group: moves into its owner's subkey
        OwnValue,    // a value of the product's subkey
        OwnDeeper,   // anything deeper below the product's subkey
        OtherValue,  // a value of another product's subkey
        Other        // anything else in the group, left as it is
    };
    struct Entry
    {
        IniFormat::Line line;
        Role role = Role::Other;
        QString section; // the prefix of the keys of the line's section
        QString name;    // of an older value: the value's name
    };

    Loaded Refuse(const QString& reason);
    bool ReadWhole(int fd);
    // The lines of the group, as roles for the product.
    std::vector<Entry> GroupEntries(const QString& product) const;
    QString TextOf(const Entry& entry) const { return IniFormat::ValueText(bytes_, entry.line, utf8_); }
    bool WriteBack();

    QString settingsFolder_;
    FolderHandle folder_;
    QByteArray bytes_;
    bool utf8_ = false;
    QByteArray changed_;
    mode_t mode_ = 0600;
    QStringList ownFilesToGo_;
    QString refusal_;
};

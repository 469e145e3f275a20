#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/record/IniFormat.h"

// The list of the first shared component's files in the user's settings store
// (Brevane/Shared Components.conf, group "Quindle 3"): one subkey per product, each value
// the path of a file the product installed; values directly under the group come from an
// older layout and belong to the maker's film filters ("Tessary 3").
//
// For one product it finds the files the product lists that no other product lists (those
// that may go), moves the older layout's values into their owner's subkey, and removes the
// product's subkey. The file is read once, whole but bounded (MostBytes, MostLines), and
// worked on line by line where it lies, in a few passes that hold nothing of it but the
// product's own paths; every line it does not change is kept as it was, and the new text is
// written back at once (a new file renamed over it) or not at all: any list under the bounds
// takes a fraction of a second and a few tens of MB.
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

    // Works out what the product's removal changes, and which of the candidates (the files
    // the installation lists) may go: those the product lists and no other product does.
    void RemoveProduct(const QString& product, const QStringList& candidates);
    // Whether candidate i (of RemoveProduct's) may go.
    bool CandidateGoes(int i) const;
    // Whether another product lists candidate i: then it stays on purpose, whether this
    // product lists it or no longer does.
    bool CandidateInUse(int i) const;
    // Calls visit with each file the product lists and no other product does that is no
    // candidate (so not the installation's), in the order of the file.
    void ForEachFileNotInstalled(const std::function<void(const QString& file)>& visit) const;
    // Writes the new text back when it differs; false with Refusal() when it could not.
    bool Save();

    // The store file's path, for messages.
    QString FilePath() const;
    QString Refusal() const { return refusal_; }

private:
    // What a line of the group is to the product's removal.
    enum class Role
    {
        OlderValue, // a value directly under the group: moves into its owner's subkey
        OwnValue,   // a value of the product's subkey
        OwnDeeper,  // anything deeper below the product's subkey
        OtherValue, // a value of another product's subkey (the older layout's owner's too)
        Other       // anything else in the group, left as it is
    };
    struct Entry
    {
        IniFormat::Line line;
        Role role = Role::Other;
        QString section; // the prefix of the keys of the line's section
        QString name;    // of an older value, or of a value of the older layout's owner
    };
    // What becomes of an entry once the product is removed.
    enum class Fate
    {
        Stays,
        Moves,
        Goes
    };

    Loaded Refuse(const QString& reason);
    bool ReadWhole(int fd);
    // Calls visit for each line of the group, as an entry for the product: the file is read
    // again for each pass, so no more than a line of it is held apart from its bytes.
    template <typename Visit> void ForEachEntry(const Visit& visit) const;
    QString TextOf(const Entry& entry) const { return IniFormat::ValueText(bytes_, entry.line, utf8_); }
    // Whether a value of the owner's subkey gives its place to a moved value of its name.
    bool Replaced(const Entry& entry) const;
    bool IsOwn(const Entry& entry) const;
    bool IsOthers(const Entry& entry) const;
    Fate FateOf(const Entry& entry) const;
    // Writes the new text into fd, the lines that change changed and the others as they were.
    bool WriteChanged(int fd) const;
    bool WriteBack();

    // A path as a 64-bit number: the product's paths and those in use are held as these
    // alone. Two paths of one number count as one, which can only keep a file.
    static quint64 Fingerprint(const QString& text);
    static bool Holds(const std::vector<quint64>& sorted, quint64 fingerprint);

    QString settingsFolder_;
    FolderHandle folder_;
    QByteArray bytes_;
    bool utf8_ = false;
    mode_t mode_ = 0600;
    QString product_;
    // The names of the older values that take the place of a value of their owner's subkey.
    QSet<QString> moved_;
    bool changes_ = false;
    // Sorted fingerprints of the product's paths that another product lists too.
    std::vector<quint64> inUse_;
    QStringList candidateList_;
    QHash<QString, int> candidates_;
    std::vector<bool> candidateIsOwn_;
    std::vector<bool> candidateInUse_;
    QString refusal_;
};

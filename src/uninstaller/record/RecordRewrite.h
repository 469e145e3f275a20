#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <string>

// The changes an uninstall makes to a file of the system-wide settings store (the
// installation record), made in one replacement: a new file with the record's owner and mode
// is written beside it without a name, then named and renamed over it at once, so that
// whoever reads the record, a run killed at any moment included, finds the old record or the
// new one, never one in between (one that names no made folders while some stand), and no
// lock or temporary file of the rewrite is left beside it. Every line the changes do not
// touch stays byte for byte, whatever other settings the file holds.
//
// Groups and keys are named as SettingsRegistry names them within the file: "installation/
// folders" for the key "Software/Caskel/Ombrel/installation/folders".
class RecordRewrite
{
public:
    // The settings file at path; nothing is read before Replace.
    explicit RecordRewrite(const QString& path);

    // Every value in the group and below it goes.
    void Drop(const QString& group);
    // The group's values become these texts (names and texts), after whatever Drop dropped.
    void Set(const QString& group, const QList<QPair<QString, QString>>& values);
    // The one value at key ("installation/Prefix") becomes the text; the group's others stay.
    void SetValue(const QString& key, const QString& text);
    // Whether any change was asked for.
    bool HasChanges() const { return !dropped_.isEmpty() || !added_.isEmpty(); }

    // Makes the changes in one replacement of the file; false, with Why() saying why, when
    // the file stays as it was. A replacement a killed run left beside the file goes either
    // way, with changes to make or none. A file that is not there yet is made whole in one
    // step (rw-r--r--, this process's), unless one was made meanwhile.
    bool Replace();
    const QString& Why() const { return why_; }

    // The file's bytes with the changes made: what Replace writes.
    QByteArray Changed(const QByteArray& bytes) const;

    // What a name of a replacement the rewrite made starts with: one a killed run left
    // between naming the new file and renaming it is removed by the next rewrite.
    static std::string TemporaryPrefix(const std::string& name);
    // A fresh name for a replacement of the file of that name: the prefix, then a suffix only
    // the rewrite spells (random, with a check of it), so that the next rewrite removes what a
    // killed run left and no file of the user's that starts alike.
    static std::string TemporaryName(const std::string& name);

private:
    bool IsDropped(const QString& key) const;

    QString path_;
    QStringList dropped_;
    // Single values that go, by their keys.
    QStringList droppedValues_;
    // Keys (the group's prefix included) and their texts.
    QList<QPair<QString, QString>> added_;
    QString why_;
};

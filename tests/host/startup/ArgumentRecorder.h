#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>
#include <vector>

#include "support/TempFolder.h"

// Scripts in a temporary folder that stand in for programs; among them recorders, which note
// the folder they run in, their display and their arguments, byte for byte.
class ArgumentRecorder
{
public:
    // A script at path (inside the folder) with that body.
    void Script(const QString& path, const QByteArray& body) const
    {
        QFile::remove(folder_.filePath(path));
        folder_.writeFile(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(folder_.filePath(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Makes path a recorder.
    void Recorder(const QString& path) const
    {
        Script(path, "{ printf '%s\\0' \"$(pwd -P)\" \"$DISPLAY\"; for a; do printf '%s\\0' \"$a\"; done; } > '"
                         + RecordPath().toUtf8() + "'");
    }

    void Forget() const { QFile::remove(RecordPath()); }

    // What the latest recorder noted: its folder, its display, then its arguments.
    std::vector<std::string> Recorded() const
    {
        QFile file(RecordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList recorded = file.readAll().split('\0');
        recorded.removeLast();
        return Strings(recorded);
    }

    static std::vector<std::string> Strings(const QByteArrayList& list)
    {
        std::vector<std::string> strings;
        for (const QByteArray& bytes : list)
            strings.push_back(bytes.toStdString());
        return strings;
    }

    // The canonical path of a folder inside, made if missing.
    QByteArray Folder(const QString& name) const
    {
        QDir(folder_.path()).mkpath(name);
        return QDir(folder_.filePath(name)).canonicalPath().toUtf8();
    }

    QString FilePath(const QString& name) const { return folder_.filePath(name); }

private:
    QString RecordPath() const { return folder_.filePath(QStringLiteral("record")); }

    TempFolder folder_;
};

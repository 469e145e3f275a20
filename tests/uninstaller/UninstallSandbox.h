#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "support/TempFolder.h"
#include "uninstaller/record/SettingsRegistry.h"
#include "uninstaller/record/UninstallFolders.h"

// The bytes of a file; none when it cannot be read.
QByteArray BytesOf(const QString& path);

// Makes the file "stuck" in the open folder (creating it) one that nobody may remove, root
// included, as the file system says, or lets it be removed again; false when the file system
// keeps no such files.
bool SetStuck(int folder, bool stuck);
// Makes the folder at path one whose entries nobody may add or remove, root included, or lets
// them be changed again; false when the file system keeps no such folders.
bool SetFolderStuck(const QString& path, bool stuck);
// Makes the file at path one that may only grow, which nobody may remove, root included, or
// lets it be changed again; false when the file system keeps no such files.
bool SetAppendOnly(const QString& path, bool appendOnly);

// A small machine of its own for one test: an installation prefix with its shared data
// location, a system-wide settings folder, a home with the user's settings and data,
// and a folder outside all of them. HOME and the XDG variables point into it while the
// sandbox lives, as a session's would: the uninstaller finds the user's folders through
// them, and must take nothing of the installation's from them.
//
//   <root>/prefix            the installation's prefix; prefix/share is the shared data location
//   <root>/etc/xdg           the system-wide settings store
//   <root>/home              HOME, with .config (the user's store) and .local/share (user data)
//   <root>/outside           belongs to no installation
class UninstallSandbox
{
public:
    UninstallSandbox();
    ~UninstallSandbox();
    UninstallSandbox(const UninstallSandbox&) = delete;
    UninstallSandbox& operator=(const UninstallSandbox&) = delete;

    // Sets an environment variable until the sandbox goes.
    void SetVariable(const char* name, const QString& value);

    // The absolute path of a place in the sandbox.
    QString Path(const QString& relative) const;
    // Creates the file (and its folders) and returns its absolute path.
    QString MakeFile(const QString& relative) const;
    QString MakeFolder(const QString& relative) const;
    // A symbolic link at relative to target, which is written into the link as given.
    void MakeLink(const QString& relative, const QString& target) const;
    // Whether anything (a dangling link included) is at the place.
    bool Exists(const QString& relative) const;

    // The uninstaller's folders on this machine: the user's from the environment, the
    // installation's prefix and its system-wide store.
    UninstallFolders Folders() const;
    SettingsRegistry Registry() const;

    // Every entry below the sandbox's root with the bytes of each file, to show that a
    // run changed nothing.
    QStringList Snapshot() const;

private:
    TempFolder root_;
    std::vector<std::pair<QByteArray, std::pair<bool, QByteArray>>> savedVariables_;
};

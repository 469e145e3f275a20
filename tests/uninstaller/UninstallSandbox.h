#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "uninstaller/SettingsRegistry.h"
#include "uninstaller/UninstallFolders.h"

// A small machine of its own for one test: an installation prefix with its shared data
// location, a system-wide settings folder, a home with the user's settings and data,
// and a folder outside all of them. HOME and the XDG variables point into it while the
// sandbox lives, so the uninstaller finds its folders the way it does on a real system.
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

    // The absolute path of a place in the sandbox.
    QString Path(const QString& relative) const;
    // Creates the file (and its folders) and returns its absolute path.
    QString MakeFile(const QString& relative) const;
    QString MakeFolder(const QString& relative) const;
    // A symbolic link at relative to an absolute target.
    void MakeLink(const QString& relative, const QString& target) const;
    // Whether anything (a dangling link included) is at the place.
    bool Exists(const QString& relative) const;

    UninstallFolders Folders() const { return UninstallFolders::FromEnvironment(); }
    SettingsRegistry Registry() const;

    // Every entry below the sandbox's root with the bytes of each file, to show that a
    // run changed nothing.
    QStringList Snapshot() const;

private:
    void SetVariable(const char* name, const QString& value);

    QTemporaryDir root_;
    std::vector<std::pair<QByteArray, std::pair<bool, QByteArray>>> savedVariables_;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <sys/types.h>

#include "uninstaller/FolderHandle.h"

// One file of the current user's settings store, worked on as a private copy and written
// back once. The uninstaller may run as root in a user's environment (sudo -E), where
// the store lies in folders the user can change at any moment: root must never write
// where a user can redirect it. So the store is read and written back with its owner's
// rights (FileSystemIdentity): the owner is the user who owns a folder on the way to it,
// or root when only root owns them all. The file itself is never reached through a link,
// and it is replaced at once (a new file renamed over it) or not at all.
//
// Between the two, the copy lies in a folder of its own in /tmp that only this process
// can reach (never one the environment names), where the settings store may rewrite it
// as often as it likes.
class UserStoreCopy
{
public:
    // The file at relativeFile below the store folder (XDG_CONFIG_HOME).
    UserStoreCopy(const QString& storeFolder, const QString& relativeFile);

    enum class Loaded
    {
        Copied,
        Missing, // no such file: nothing to change
        Refused  // Refusal() says why
    };
    Loaded Load();
    // Writes the copy back when it changed; false with Refusal() when it could not.
    bool Save();

    // The folder that holds the copy at relativeFile, as a settings store folder.
    QString CopyFolder() const { return copy_.path(); }
    // The store file's own path, for messages.
    QString FilePath() const { return storeFolder_ + QLatin1Char('/') + relativeFile_; }
    QString Refusal() const { return refusal_; }

private:
    Loaded Refuse(const QString& reason);
    bool FindOwner(const QString& folder);
    bool ReadStore();
    bool WriteCopy();
    bool WriteStore(const QByteArray& bytes);

    QString storeFolder_;
    QString relativeFile_;
    QTemporaryDir copy_;
    FolderHandle folder_;
    std::string name_;
    QByteArray original_;
    mode_t mode_ = 0600;
    uid_t owner_ = 0;
    gid_t ownerGroup_ = 0;
    QString refusal_;
};

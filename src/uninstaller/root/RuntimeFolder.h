#pragma once

#include <string>

#include "uninstaller/files/FolderHandle.h"

// The runtime folder (XDG_RUNTIME_DIR) of a user's part that stays root, made by root for
// the one run: the caller's would have root's Qt make a missing folder wherever the caller's
// variable says, or use one someone else may change. A fresh folder in /tmp that only root
// may enter, named at random (a name someone made before is never taken), and removed with
// whatever the part put there once the part has ended: by Remove, or when this goes, or by a
// signal that ends the root part before (RemovedOnSignal).
class RuntimeFolder
{
public:
    // Makes the folder; Path() is empty when it could not be made, and Why() says why.
    RuntimeFolder();
    // Removes the folder, if Remove has not.
    ~RuntimeFolder();
    // Removes the folder with whatever is in it, once; false, said on standard error, when
    // something of it stays.
    bool Remove();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Why() const { return why_; }

private:
    FolderHandle parent_;
    FolderHandle folder_;
    std::string name_;
    std::string path_;
    std::string why_;
    bool removed_ = false;
};

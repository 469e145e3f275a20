#pragma once

#include <QString>
#include <string>
#include <vector>

#include "uninstaller/files/FolderHandle.h"

// Where a path really leads, found as the system finds it: from "/", name by name, each folder
// opened without following a link and held open, each link's text read where it lies and taken
// from "/" when it is absolute and from the folder that holds the link otherwise, ".." climbing
// back to the folder held before it. The text of a way says nothing about where it ends: a link
// of root's to the prefix, "/proc/self/root" or ".." through a link spell the same folder in
// many ways. So what a way passes and ends in is told by identities (device and inode) of the
// folders it holds, never by comparing texts.
//
// It only finds: nothing it finds is acted on. A way that someone other than root (or this
// process's user) could change while it is followed, because a folder it reads or a link it
// passes is theirs to change, is said to be so: its answer proves nothing.
class FollowedWay
{
public:
    // A folder or link on a way: its name in the folder before it ("" for "/"), which entry
    // it is and, for a folder, which mounted file system it lies on.
    struct Step
    {
        std::string name;
        FolderHandle::Identity identity;
        FolderHandle::FileSystem fileSystem;
    };
    using Steps = std::vector<Step>;
    // A link passed: the folders from "/" to the one that holds it, and the link itself last.
    using Link = Steps;

    enum class End
    {
        Folder,    // it ends in a folder: folders holds the way to it
        NoFolder,  // it ends in nothing, or in something that is no folder
        Unfollowed // it cannot be followed to its end: why says why
    };

    // Follows the absolute path.
    static FollowedWay Follow(const std::string& path);
    // Whether anything stands at the path as the system finds it, every link on the way
    // followed: only to tell whether a place out of the uninstall's reach still holds
    // something to name, never to act on it.
    static bool SomethingAt(const std::string& path);

    End end = End::Unfollowed;
    QString why;
    // The folders from "/" to the one the way ends in, "/" first.
    Steps folders;
    // Every link passed, in the order passed.
    std::vector<Link> links;
    // Why others could have changed the way while it was followed; empty when nobody could.
    QString othersMayChange;

    // The path of steps, from "/".
    static std::string PathOf(const Steps& steps);
    // Whether steps pass the folder known as folder; below is then the name of the entry of that
    // folder next on them, empty when they end in it.
    static bool Passes(const Steps& steps, const FolderHandle::Identity& folder, std::string& below);
};

#pragma once

#include <QString>
#include <memory>

// A folder opened once and kept open: every look at a file in it and every file written in
// it goes through this descriptor, so what was judged is what is written, even when the
// folder's path is renamed, replaced by a link or names another folder meanwhile. Copies
// share the descriptor, which closes with the last of them. Any thread.
//
// The descriptor only names the folder (O_PATH): it needs no permission to read the folder,
// so a folder the user may write into but not list (a drop box) is opened like any other.
// It serves the *at calls and the file system's questions, never a listing.
class OpenFolder
{
public:
    // What a name in the folder is now (links are not followed: writing in a link's place
    // replaces the link).
    enum class Entry
    {
        None,
        File,
        Folder,
        // A link, a pipe, a device or a socket.
        Other,
    };

    // None: not open, with no error.
    OpenFolder() = default;
    // Opens the folder at path; OpenError tells why when it could not be.
    explicit OpenFolder(const QString& path);

    bool IsOpen() const { return descriptor_ && *descriptor_ >= 0; }
    // The system's reason the folder could not be opened (ENOENT, ENOTDIR, EACCES...); 0 when open.
    int OpenError() const { return openError_; }
    int Descriptor() const { return IsOpen() ? *descriptor_ : -1; }
    // The path it was opened by, cleaned: for the user's eyes, never to open again.
    const QString& Path() const { return path_; }
    // leaf as the user reads it: the folder's path and the name.
    QString ShownPath(const QString& leaf) const;
    // The folder's identity as FileIdentity gives it ("device:inode"), taken as it was
    // opened; its absolute path when not open.
    const QString& Identity() const { return identity_; }
    // leaf's identity as EntryIdentity gives it: this folder's identity and the name.
    QString EntryIdentityOf(const QString& leaf) const { return Identity() + QLatin1Char('/') + leaf; }

    Entry EntryAt(const QString& leaf) const;
    // The most bytes a name in the folder may take (255 where the system does not say).
    int MostNameBytes() const;
    // Why no file can be made in the folder now (0 when one can): EROFS for a read-only
    // file system, EACCES where the user may not write, ENOSPC when fewer than roomNeeded
    // bytes are free, or the error that kept it from opening. Asked of the descriptor as the
    // process's effective user, never by trying: a file made to try would be a file in the
    // user's folder.
    int WriteProblem(qint64 roomNeeded) const;

private:
    QString path_;
    std::shared_ptr<const int> descriptor_;
    QString identity_;
    int openError_ = 0;
};

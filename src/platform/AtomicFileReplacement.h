#pragma once

#include <QString>

// A new version of a file is written beside it under a temporary name and moved over it
// only once complete, so that a failure while writing (a full disk, a codec error) never
// leaves the old file empty or half written. The temporary file keeps the target's suffix,
// so that tools that judge files by their names treat it as the target.
class AtomicFileReplacement
{
public:
    // What a replacement does where the target's name is a symbolic link.
    enum class LinkAtTarget {
        // Replaces the file the link names, so that the link survives: a settings file kept
        // elsewhere and linked in stays where it is kept.
        Follow,
        // Takes the link's place and leaves the file it names as it was: a photo saved beside
        // the photos of a folder someone else filled must never reach, through a link found
        // there, a file elsewhere or the very photo being saved.
        Replace,
    };

    // Creates the temporary file in the folder of the entry it will replace, exclusively,
    // with the usual permissions for a new file. An existing target file the process may
    // not write is refused. Throws std::system_error.
    AtomicFileReplacement(const QString& targetPath, LinkAtTarget links);
    // Removes the temporary file unless it was committed.
    ~AtomicFileReplacement();
    AtomicFileReplacement(const AtomicFileReplacement&) = delete;
    AtomicFileReplacement& operator=(const AtomicFileReplacement&) = delete;

    const QString& TemporaryPath() const { return temporaryPath_; }
    const QString& TargetPath() const { return targetPath_; }
    // Flushes the temporary file to the disk, gives it the permissions the target had (the
    // writers may have replaced the temporary file meanwhile) and renames it over the
    // target. Throws std::system_error; the temporary file is then still removed by the
    // destructor.
    void Commit();

private:
    QString targetPath_;
    QString temporaryPath_;
    // The existing target file's permission bits, or -1 when there was none to replace.
    int targetMode_ = -1;
    bool committed_ = false;
};

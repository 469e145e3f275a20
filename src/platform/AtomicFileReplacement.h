#pragma once

#include <QString>
#include <cerrno>

#include "platform/OpenFolder.h"

// A new version of a file is written beside it under a temporary name and moved over it
// only once complete, so that a failure while writing (a full disk, a codec error) never
// leaves the old file empty or half written. The temporary file keeps the target's suffix,
// so that tools that judge files by their names treat it as the target. Every step after
// the folder is found goes through the folder's descriptor, and the temporary file is
// written only through the descriptor that created it, kept open until it is moved: in a
// folder others may write, its name may meanwhile name something else (a link to another
// file of the user's), which no writer must ever reach.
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
    // The same for the entry leaf of a folder already open and judged (a link there is
    // replaced): nothing is looked up by path again.
    AtomicFileReplacement(const OpenFolder& folder, const QString& leaf);
    // Removes the temporary file unless it was committed.
    ~AtomicFileReplacement();
    AtomicFileReplacement(const AtomicFileReplacement&) = delete;
    AtomicFileReplacement& operator=(const AtomicFileReplacement&) = delete;

    // The error a replacement fails with where another process put something of its own
    // under the temporary name, or under the target's once moved.
    static constexpr int ReplacedMeanwhile = ESTALE;

    // The temporary name for the entry leaf with the random tag: whoever judges whether a
    // name can be made counts this one too, which is longer.
    static QString TemporaryName(const QString& leaf, const QString& tag);
    // The longest temporary name leaf gets.
    static QString LongestTemporaryName(const QString& leaf);

    // The temporary file, open for reading and writing, for as long as this object lives.
    // Writers write through it (or a duplicate of it) and close their duplicates before
    // Commit; none opens the file by its name.
    int Descriptor() const { return descriptor_; }
    // The temporary file's name in the folder: for the user's eyes, never to open.
    const QString& TemporaryLeaf() const { return temporaryLeaf_; }
    const QString& TargetPath() const { return targetPath_; }
    // Flushes the temporary file to the disk, gives it the permissions the target had and
    // renames it over the target, provided its name still names the file this object made:
    // whatever another process put in its place meanwhile is never moved over the target
    // (ESTALE). Throws std::system_error; the temporary file is then still removed by the
    // destructor where its name is still its own.
    void Commit();

private:
    // Takes the target's permissions and makes the temporary file in folder_.
    void Begin();
    // Whether leaf in folder_ names the temporary file this object made.
    bool NamesOwnFile(const QString& leaf) const;

    OpenFolder folder_;
    QString leaf_;
    QString temporaryLeaf_;
    QString targetPath_;
    int descriptor_ = -1;
    // The existing target file's permission bits, or -1 when there was none to replace.
    int targetMode_ = -1;
    bool committed_ = false;
};

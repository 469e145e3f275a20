#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <utility>

// One search for photos through folders: what it has met, how far it may go and whether it
// is to stop. Every folder of one search shares it, so that a folder or a photo reached by
// several ways (links, a folder named twice) is taken once. It runs on one thread; its
// progress may be read, and it may be cancelled, from any other.
class FolderWalk
{
public:
    struct Limits
    {
        int photos;
        int folders;
    };
    // More photos than anyone edits in one sitting, more folders than a photo library of
    // decades keeps: a walk that goes further has left the photos that were meant (a link
    // to a system folder, say), and a longer one only keeps the user waiting.
    static constexpr Limits DefaultLimits{10000, 20000};

    enum class Stop { None, Cancelled, PhotoLimit, FolderLimit };

    explicit FolderWalk(Limits limits = DefaultLimits);
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Before a named folder is walked: the folders above it hold it, so a link up to one
    // of them is never followed (it would walk the named folder again and all beside it).
    void BeginNamedFolder(const QString& folder);
    // Whether to walk a folder (after links): false when it was walked before, by any path,
    // lies above the named folder, cannot be looked at, or when the walk stops (its folder
    // limit reached now, or earlier).
    bool EnterFolder(const QString& folder);
    // Whether a folder (after links) was walked already in this walk.
    bool HasWalked(const QString& folder) const;
    // Whether to take a photo found in a folder: false when the same file was taken
    // before, by any path, or when the walk stops (its photo limit reached).
    bool TakeFoundPhoto(const QString& path);
    // Counts a photo named by itself, taken as it was given; false when the walk stops.
    bool TakeNamedPhoto();
    // A path found in a folder that is named like a photo but is no file (a pipe, a socket,
    // a device): it is left out and said.
    void LeaveOutFound(const QString& path);

    void Cancel() { cancelled = true; }
    bool Stopped() const { return StoppedBy() != Stop::None; }
    Stop StoppedBy() const;
    const Limits& Limit() const { return limits; }

    // Progress, from any thread.
    int FoldersWalked() const { return folders; }
    int PhotosTaken() const { return photos; }
    QString CurrentFolder() const;

    // What was left out on the way (LeaveOutFound), in order.
    QStringList LeftOut() const { return leftOut; }

private:
    // A file's identity across links and names: its device and inode.
    using Identity = std::pair<quint64, quint64>;
    static bool IdentityOf(const QString& path, Identity& identity);

    Limits limits;
    std::atomic<bool> cancelled{false};
    std::atomic<int> folders{0};
    std::atomic<int> photos{0};
    std::atomic<Stop> limitReached{Stop::None};
    QSet<Identity> walkedFolders;
    QSet<Identity> foldersAbove;
    QSet<Identity> takenPhotos;
    QStringList leftOut;
    mutable std::mutex currentFolderLock;
    QString currentFolder;
};

#pragma once

#include <QSharedMemory>
#include <QString>
#include <QStringList>

// One instance of the program works at a time. A shared-memory segment holds the list of
// photo paths that later starts hand to the running instance: 1 MiB, a signed 32-bit
// count, then each path as a QString of Qt 4's data stream (big-endian length in bytes,
// then UTF-16 code units), guarded by the segment's own lock. Bytes behind the last path
// are not part of the list.
//
// The hand-over is answered: the segment's last bytes (HandOverAnswers) say which process
// runs the first instance, how many times it has taken the list, up to which take its
// photos reached its window, and whether it still takes any. A later start waits for that
// answer, and shows its photos itself where the window they were handed to closed before
// they reached it, or the first instance is gone. Where those bytes are missing (an earlier
// version runs first), the hand-over counts as done, as it always did.
class SingleInstance
{
public:
    static constexpr int SegmentSize = 1 << 20;

    enum class Role {
        // This process made the segment and takes later starts' paths from it.
        First,
        // The paths are in the running instance's list; HandOverAnswer tells what became of them.
        HandedOver,
        // The hand-over could not be made, or the running instance no longer takes photos:
        // this process runs by itself.
        Independent,
    };

    // What became of paths handed over.
    enum class Answer {
        // Not known yet: the running instance has not shown them, and still may.
        Waiting,
        // They reached the running instance's window (or there were none).
        Shown,
        // The running instance closed before they reached its window, or is gone: this
        // process shows them itself.
        Refused,
    };

    explicit SingleInstance(const QString& key, int size = SegmentSize);
    // The first instance takes no more photos once it is gone.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides this process's role and, for a later start, appends paths to the running
    // instance's list. A segment left behind by an instance that crashed is removed first,
    // so it never stands for a running instance.
    Role Claim(const QStringList& paths);
    // For a later start whose paths were handed over: what became of them so far.
    Answer HandOverAnswer();

    // The first instance's look into the segment: the paths handed over since the last
    // look, in order; the list is then empty again. Nothing while the lock is not had,
    // and nothing once it no longer takes photos (Close).
    QStringList TakeHandedOverPaths();
    // How many looks so far found paths: the number of the take the last paths came in.
    quint32 Takes() const { return takes; }
    // The paths of every take up to take have reached the window: the later starts that
    // handed them over may end.
    void MarkShown(quint32 take);
    // The first instance takes no more photos (its window closes): later starts whose
    // paths it has not shown show them themselves, and starts from now on run by
    // themselves.
    void Close();

    // The name of the product's segment; another program built from the same parts (one
    // with a film window in place of the camera) runs under a name of its own, so that it
    // never hands its photos to the product.
    static constexpr const char* ProductName = "rt-4x534";

    // The segment's key for the program of that name, the current user and login session:
    // two users, or two sessions with their own runtime folders, each run an instance of
    // their own.
    static QString Key(const QString& programName = QLatin1String(ProductName));

    // Whether the segment (attached, its lock held) holds a first instance's answers: one has
    // made it and answers hand-overs.
    static bool HoldsAnswers(const QSharedMemory& segment);

    // The list in the segment's byte form, and back; reading stops at the end of data.
    static QByteArray Serialize(const QStringList& paths);
    static QStringList Deserialize(const char* data, int size);

private:
    struct HandOverAnswers;

    void RemoveStaleSegment() const;
    Role HandOver(const QStringList& paths);
    // The answers as the first instance keeps them, written whole under the lock (held,
    // or taken by PublishAnswers).
    void WriteAnswers();
    void PublishAnswers();
    // The room the list may take: the answers follow it.
    int ListRoom() const;

    QString key;
    int size;
    QSharedMemory segment;
    Role role = Role::Independent;
    // The first instance's own count of its takes, the last take shown, and whether it
    // still takes photos.
    quint32 takes = 0;
    quint32 shown = 0;
    bool open = true;
    // A later start's hand-over: the take its paths will come in, and whether it handed
    // any.
    quint32 handedInTake = 0;
    bool handedPaths = false;
};

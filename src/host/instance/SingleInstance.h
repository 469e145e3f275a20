#pragma once

#include <QSharedMemory>
#include <QString>
#include <QStringList>

// One instance of the program works at a time. A shared-memory segment holds the list of
// photo paths that later starts hand to the running instance: 1 MiB, a signed 32-bit
// count, then each path as a QString of Qt 4's data stream (big-endian length in bytes,
// then UTF-16 code units), guarded by the segment's own lock. Bytes behind the last path
// are not part of the list.
class SingleInstance
{
public:
    static constexpr int SegmentSize = 1 << 20;

    enum class Role {
        // This process made the segment and takes later starts' paths from it.
        First,
        // The paths are in the running instance's list; this process can end.
        HandedOver,
        // The hand-over could not be made: this process runs by itself.
        Independent,
    };

    explicit SingleInstance(const QString& key, int size = SegmentSize);

    // Decides this process's role and, for a later start, appends paths to the running
    // instance's list. A segment left behind by an instance that crashed is removed first,
    // so it never stands for a running instance.
    Role Claim(const QStringList& paths);

    // The first instance's look into the segment: the paths handed over since the last
    // look, in order; the list is then empty again. Nothing while the lock is not had.
    QStringList TakeHandedOverPaths();

    // The name of the product's segment; another program built from the same parts (one
    // with a film window in place of the camera) runs under a name of its own, so that it
    // never hands its photos to the product.
    static constexpr const char* ProductName = "rt-4x534";

    // The segment's key for the program of that name, the current user and login session:
    // two users, or two sessions with their own runtime folders, each run an instance of
    // their own.
    static QString Key(const QString& programName = QLatin1String(ProductName));

    // The list in the segment's byte form, and back; reading stops at the end of data.
    static QByteArray Serialize(const QStringList& paths);
    static QStringList Deserialize(const char* data, int size);

private:
    void RemoveStaleSegment() const;
    Role HandOver(const QStringList& paths);

    QString key;
    int size;
    QSharedMemory segment;
};

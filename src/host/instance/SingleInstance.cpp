#include "host/instance/SingleInstance.h"

#include <QDataStream>
#include <QIODevice>
#include <cstring>
#include <unistd.h>

namespace {

// The byte form earlier versions of the program read and write: Qt 4's data stream.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_4_7;

// Drops the segment lock on every way out.
class SegmentLock
{
public:
    explicit SegmentLock(QSharedMemory& segment) : segment(segment), locked(segment.lock()) {}
    ~SegmentLock()
    {
        if (locked)
            segment.unlock();
    }
    bool Locked() const { return locked; }

private:
    QSharedMemory& segment;
    bool locked;
};

} // namespace

SingleInstance::SingleInstance(const QString& key, int size) : key(key), size(size), segment(key) {}

QString SingleInstance::Key(const QString& programName)
{
    // The runtime folder belongs to the user's session (and is private to it); without one
    // the user alone tells instances apart.
    QString key = QStringLiteral("%1:%2").arg(programName).arg(getuid());
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty())
        key += QLatin1Char(':') + runtimeFolder;
    return key;
}

void SingleInstance::RemoveStaleSegment() const
{
    // A System V segment outlives a crashed owner. Attaching and detaching removes one
    // that nobody is attached to, and leaves a live instance's segment as it is.
    QSharedMemory probe(key);
    if (probe.attach())
        probe.detach();
}

SingleInstance::Role SingleInstance::Claim(const QStringList& paths)
{
    RemoveStaleSegment();
    if (segment.create(size)) {
        // A new segment is all zeros, which reads as an empty list even when the lock
        // cannot be had to write one.
        const SegmentLock lock(segment);
        if (lock.Locked())
            std::memset(segment.data(), 0, sizeof(qint32));
        return Role::First;
    }
    if (!segment.attach())
        return Role::Independent;
    const Role role = HandOver(paths);
    if (role != Role::HandedOver)
        segment.detach();
    return role;
}

SingleInstance::Role SingleInstance::HandOver(const QStringList& paths)
{
    const SegmentLock lock(segment);
    if (!lock.Locked())
        return Role::Independent;
    QStringList list = Deserialize(static_cast<const char*>(segment.constData()), segment.size());
    list += paths;
    const QByteArray bytes = Serialize(list);
    // Too long for the segment: the running instance keeps its list, and this process
    // shows its own photos rather than losing them.
    if (bytes.size() > segment.size())
        return Role::Independent;
    std::memcpy(segment.data(), bytes.constData(), size_t(bytes.size()));
    return Role::HandedOver;
}

QStringList SingleInstance::TakeHandedOverPaths()
{
    const SegmentLock lock(segment);
    if (!lock.Locked() || !segment.data())
        return QStringList();
    qint32 count = 0;
    std::memcpy(&count, segment.constData(), sizeof count);
    if (count == 0)
        return QStringList();
    const QStringList paths = Deserialize(static_cast<const char*>(segment.constData()), segment.size());
    // The count alone empties the list; the paths behind it are no longer part of it.
    std::memset(segment.data(), 0, sizeof count);
    return paths;
}

QByteArray SingleInstance::Serialize(const QStringList& paths)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    stream << qint32(paths.size());
    for (const QString& path : paths)
        stream << path;
    return bytes;
}

QStringList SingleInstance::Deserialize(const char* data, int size)
{
    QStringList paths;
    if (!data || size < int(sizeof(qint32)))
        return paths;
    QDataStream stream(QByteArray::fromRawData(data, size));
    stream.setVersion(StreamVersion);
    qint32 count = 0;
    stream >> count;
    for (qint32 i = 0; i < count && !stream.atEnd(); ++i) {
        QString path;
        stream >> path;
        if (stream.status() != QDataStream::Ok)
            break;
        paths << path;
    }
    return paths;
}

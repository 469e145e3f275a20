#include "host/instance/SingleInstance.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <signal.h>
#include <unistd.h>

namespace {

// The byte form earlier versions of the program read and write: Qt 4's data stream.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_4_7;

// Marks the segment's last bytes as answers; an earlier version leaves them zero.
constexpr quint32 AnswersMark = 0x4f6d4831;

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

// A process as /proc/PID/stat tells it: its state letter and when it started, in clock
// ticks after boot.
struct ProcessStat
{
    char state = 0;
    quint64 started = 0;
};

std::optional<ProcessStat> ReadProcessStat(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command's name, in parentheses, may hold spaces and parentheses: the fields are
    // counted from after its last closing one.
    const int nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // From the state (the third field) on: the start time is the twenty-second.
    constexpr int StartField = 22 - 3;
    if (fields.size() <= StartField || fields.first().isEmpty())
        return std::nullopt;
    return ProcessStat{fields.first().at(0), fields.at(StartField).toULongLong()};
}

quint64 OwnStart()
{
    static const quint64 started = ReadProcessStat(::getpid()).value_or(ProcessStat{}).started;
    return started;
}

// Whether the process that wrote the answers still runs: a number taken over by a process
// that started later, or one that has ended but not been reaped, does not.
bool StillRuns(qint64 process, quint64 started)
{
    if (process <= 0 || (::kill(pid_t(process), 0) != 0 && errno == ESRCH))
        return false;
    const std::optional<ProcessStat> now = ReadProcessStat(process);
    if (!now)
        return true;
    return now->state != 'Z' && now->state != 'X' && (started == 0 || now->started == started);
}

} // namespace

// The first instance's answers to the hand-overs, in the segment's last bytes.
struct SingleInstance::HandOverAnswers
{
    quint32 mark;
    // 1 while the first instance takes photos.
    quint32 open;
    // How many times it has taken the list, and the last take whose photos reached its window.
    quint32 taken;
    quint32 shown;
    // Which process it is: its number and when it started.
    qint64 process;
    quint64 started;
};

namespace {

template <typename Answers>
std::optional<Answers> ReadAnswers(const QSharedMemory& segment)
{
    if (!segment.constData() || segment.size() < int(sizeof(Answers)))
        return std::nullopt;
    Answers answers;
    std::memcpy(&answers, static_cast<const char*>(segment.constData()) + segment.size() - sizeof(Answers),
                sizeof answers);
    if (answers.mark != AnswersMark)
        return std::nullopt;
    return answers;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, int size) : key(key), size(size), segment(key) {}

SingleInstance::~SingleInstance()
{
    Close();
}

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
        role = Role::First;
        // A new segment is all zeros, which reads as an empty list even when the lock
        // cannot be had to write one; without its answers, later starts hand over as to an
        // earlier version.
        const SegmentLock lock(segment);
        if (lock.Locked()) {
            std::memset(segment.data(), 0, sizeof(qint32));
            WriteAnswers();
        }
        return role;
    }
    if (!segment.attach())
        return Role::Independent;
    role = HandOver(paths);
    if (role != Role::HandedOver)
        segment.detach();
    return role;
}

SingleInstance::Role SingleInstance::HandOver(const QStringList& paths)
{
    const SegmentLock lock(segment);
    if (!lock.Locked())
        return Role::Independent;
    // An instance that no longer takes photos, or has crashed, would never show them.
    const std::optional<HandOverAnswers> answers = ReadAnswers<HandOverAnswers>(segment);
    if (answers && (!answers->open || !StillRuns(answers->process, answers->started)))
        return Role::Independent;
    QStringList list = Deserialize(static_cast<const char*>(segment.constData()), ListRoom());
    list += paths;
    const QByteArray bytes = Serialize(list);
    // Too long for the segment: the running instance keeps its list, and this process
    // shows its own photos rather than losing them.
    if (bytes.size() > ListRoom())
        return Role::Independent;
    std::memcpy(segment.data(), bytes.constData(), size_t(bytes.size()));
    // Taken all at once, the list goes with the running instance's next take.
    handedPaths = answers && !paths.isEmpty();
    handedInTake = answers ? answers->taken + 1 : 0;
    return Role::HandedOver;
}

SingleInstance::Answer SingleInstance::HandOverAnswer()
{
    if (!handedPaths)
        return Answer::Shown;
    const SegmentLock lock(segment);
    if (!lock.Locked())
        return Answer::Waiting;
    const std::optional<HandOverAnswers> answers = ReadAnswers<HandOverAnswers>(segment);
    if (!answers || answers->shown >= handedInTake)
        return Answer::Shown;
    if (!answers->open || !StillRuns(answers->process, answers->started))
        return Answer::Refused;
    return Answer::Waiting;
}

QStringList SingleInstance::TakeHandedOverPaths()
{
    if (!open)
        return QStringList();
    const SegmentLock lock(segment);
    if (!lock.Locked() || !segment.data())
        return QStringList();
    qint32 count = 0;
    std::memcpy(&count, segment.constData(), sizeof count);
    if (count == 0)
        return QStringList();
    const QStringList paths = Deserialize(static_cast<const char*>(segment.constData()), ListRoom());
    // The count alone empties the list; the paths behind it are no longer part of it.
    std::memset(segment.data(), 0, sizeof count);
    ++takes;
    WriteAnswers();
    return paths;
}

void SingleInstance::MarkShown(quint32 take)
{
    if (role != Role::First || take <= shown)
        return;
    shown = take;
    PublishAnswers();
}

void SingleInstance::Close()
{
    if (role != Role::First || !open)
        return;
    open = false;
    PublishAnswers();
}

void SingleInstance::PublishAnswers()
{
    const SegmentLock lock(segment);
    if (lock.Locked())
        WriteAnswers();
}

void SingleInstance::WriteAnswers()
{
    if (!segment.data() || segment.size() < int(sizeof(HandOverAnswers)))
        return;
    const HandOverAnswers answers{AnswersMark, open ? 1u : 0u, takes, shown, qint64(::getpid()), OwnStart()};
    std::memcpy(static_cast<char*>(segment.data()) + segment.size() - sizeof answers, &answers, sizeof answers);
}

bool SingleInstance::HoldsAnswers(const QSharedMemory& segment)
{
    return ReadAnswers<HandOverAnswers>(segment).has_value();
}

int SingleInstance::ListRoom() const
{
    return std::max(0, segment.size() - int(sizeof(HandOverAnswers)));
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

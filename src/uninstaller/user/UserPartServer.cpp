/*
 * Serves one request at a time: Serve() receives a frame, and Answer() picks the call by its kind,
 * reads the texts by position and replies before the next frame is read.
 */
#include "uninstaller/user/UserPartServer.h"

#include "uninstaller/channel/UserPart.h"

namespace {

// The root part's frames: the files it asks about make the largest.
constexpr int LargestRequest = 64 * 1024 * 1024;

UserPart::Box BoxNamed(const QString& name)
{
    if (name == QLatin1String("warning"))
        return UserPart::Box::Warning;
    if (name == QLatin1String("error"))
        return UserPart::Box::Error;
    // An unknown name still gets its message shown, as information.
    return UserPart::Box::Information;
}

} // namespace

UserPartServer::UserPartServer(int fd, UserPart& part) : channel_(fd), part_(part)
{
}

bool UserPartServer::Serve()
{
    char kind = 0;
    QStringList texts;
    // A failed Receive ends the loop as success; only Answer() makes the result false.
    while (channel_.Receive(kind, texts, LargestRequest)) {
        if (!Answer(kind, texts))
            return false;
    }
    return true;
}

bool UserPartServer::Answer(char kind, const QStringList& texts)
{
    switch (kind) {
    case PartChannel::Show:
        part_.Show(BoxNamed(texts.value(0)), texts.value(1), texts.value(2), texts.value(3));
        return channel_.Send(PartChannel::Shown, {});
    case PartChannel::Ask: {
        const std::optional<bool> yes = part_.Ask(texts.value(0), texts.value(1));
        // Without an answer nothing is sent, and Serve() ends with false.
        return yes && channel_.Send(PartChannel::Answer, {QLatin1String(*yes ? "yes" : "no")});
    }
    case PartChannel::Work: {
        const UserWork work = part_.Work(texts.value(0), texts.mid(1));
        // One character per file: '1' it goes, '2' another product's list keeps it, '0' neither.
        QString answers;
        // Removal is tested first, and a file beyond the end of inUse counts as not in use: remove
        // {1,0,0} with inUse {0,1} gives "120".
        for (size_t i = 0; i < work.remove.size(); ++i)
            answers += QLatin1Char(work.remove[i] ? '1' : i < work.inUse.size() && work.inUse[i] ? '2' : '0');
        // Three frames in a fixed order; the first that fails stops the rest.
        return channel_.Send(PartChannel::Failures, Lines(work.omittedFailures, work.failures))
               && channel_.Send(PartChannel::Removed, Lines(work.omittedRemoved, work.removed))
               && channel_.Send(PartChannel::Answers, {answers, work.settingsInProgramFolder,
                                                        PartChannel::Cut(work.settingsFolder)});
    }
    default:
        return false;
    }
}

// Two omitted and lines a, b give "2", "a", "b".
QStringList UserPartServer::Lines(int omitted, const QStringList& lines)
{
    QStringList texts(QString::number(omitted));
    for (const QString& line : lines)
        texts.append(PartChannel::Cut(line));
    return texts;
}

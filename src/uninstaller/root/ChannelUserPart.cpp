#include "uninstaller/root/ChannelUserPart.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller/root/ProcessStat.h"
#include "uninstaller/root/UninstallerProgram.h"
#include "uninstaller/shared/SystemCalls.h"
#include "uninstaller/shared/UninstallReport.h"

namespace {

// The frames of the user's part hold a word, or a bounded list of lines.
constexpr int LargestWordFrame = 64;
constexpr int LargestListFrame = 4 * 1024 * 1024;
// How often a part that has ended but cannot be reaped yet (a tracer holds it), or one
// without a pidfd to wait on, is looked at again.
constexpr int ReapingTick = 20;
// The statuses the user's part's starter and the part itself end with when they say why.
constexpr int CouldNotBecome = 126;
constexpr int CouldNotStart = 127;

const char* BoxName(UserPart::Box box)
{
    switch (box) {
    case UserPart::Box::Warning:
        return "warning";
    case UserPart::Box::Error:
        return "error";
    case UserPart::Box::Information:
        break;
    }
    return "information";
}

// How the user's part ended, for root's line about it.
std::string HowItEnded(const siginfo_t& ended)
{
    if (ended.si_code != CLD_EXITED)
        return "signal " + std::to_string(ended.si_status);
    std::string how = "status " + std::to_string(ended.si_status);
    switch (ended.si_status) {
    case ChannelUserPart::CouldNotAsk:
        return how + ", with which it ends when it can show no window";
    case CouldNotBecome:
        return how + ", with which it ends when it cannot become the user who started the uninstaller";
    case CouldNotStart:
        return how + ", with which it ends when it cannot be started";
    default:
        return how;
    }
}

bool Readable(int fd)
{
    pollfd ready = {fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

// Whether a child of this process that it has not reaped has ended, as its state in /proc
// tells (a zombie), where no pidfd can: its id stays its own until it is reaped.
bool IsZombie(pid_t child)
{
    char text[1024];
    const char* afterName = ProcessStat::FieldsAfterName(child, text, sizeof text);
    return afterName && afterName[1] == ' ' && (afterName[2] == 'Z' || afterName[2] == 'X');
}

} // namespace

ChannelUserPart::ChannelUserPart(int fd, pid_t child, int output, const UserPartWaits& waits)
    : fd_(fd),
      // Whatever the channel waits for, a frame or room for one, the part's lines are written
      // meanwhile.
      channel_(fd,
               [this](int socket, short events, int timeout) {
                   return output_.RelayUntilReady(socket, events, timeout);
               }),
      child_(child),
      output_(output),
      waits_(waits)
{
}

ChannelUserPart::~ChannelUserPart()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ChannelUserPart::Expect(char kind, QStringList& texts, int largest, int wait)
{
    char received = 0;
    if (lost_)
        return false;
    if (!output_.RelayUntilReady(fd_, POLLIN, wait)) {
        late_ = true;
    } else if (channel_.Receive(received, texts, largest, waits_.frame) && received == kind) {
        return true;
    }
    lost_ = true;
    return false;
}

QStringList ChannelUserPart::Bounded(const QStringList& texts, int& omitted)
{
    omitted = qBound(0, texts.value(0).toInt(), 1000000000);
    QStringList lines;
    for (int i = 1; i < texts.size(); ++i) {
        if (lines.size() >= UninstallReport::MostKept) {
            ++omitted;
            continue;
        }
        lines.append(PartChannel::Cut(texts.at(i)));
    }
    return lines;
}

void ChannelUserPart::Hand(char kind, const QStringList& texts)
{
    if (lost_)
        return;
    // The part takes a frame as soon as it comes: it waits for it. One that stops reading
    // (its user may stop it, or have it read no more) must not hold the root part in a send
    // for ever, however large the frame (a final message's lists can fill the socket).
    const QDeadlineTimer deadline(waits_.frame);
    if (!channel_.Send(kind, texts, waits_.frame)) {
        lost_ = true;
        late_ = deadline.hasExpired();
    }
}

void ChannelUserPart::Show(Box box, const QString& title, const QString& text, const QString& details)
{
    QStringList texts;
    Hand(PartChannel::Show, {QString::fromLatin1(BoxName(box)), title, text, details});
    Expect(PartChannel::Shown, texts, LargestWordFrame, waits_.person);
}

std::optional<bool> ChannelUserPart::Ask(const QString& title, const QString& text)
{
    QStringList texts;
    asked_ = true;
    Hand(PartChannel::Ask, {title, text});
    if (!Expect(PartChannel::Answer, texts, LargestWordFrame, waits_.person))
        return std::nullopt;
    answered_ = true;
    return texts.value(0) == QLatin1String("yes");
}

UserWork ChannelUserPart::Work(const QString& product, const QStringList& candidates)
{
    UserWork work;
    Hand(PartChannel::Work, QStringList(product) + candidates);
    QStringList failures;
    QStringList removed;
    QStringList answers;
    // The answers follow one another at once, once the work is done.
    if (!Expect(PartChannel::Failures, failures, LargestListFrame, waits_.work)
        || !Expect(PartChannel::Removed, removed, LargestListFrame, waits_.frame)
        || !Expect(PartChannel::Answers, answers, candidates.size() + LargestWordFrame, waits_.frame))
        return work;
    work.done = true;
    work.failures = Bounded(failures, work.omittedFailures);
    work.removed = Bounded(removed, work.omittedRemoved);
    const QString yes = answers.value(0);
    work.remove.resize(static_cast<size_t>(candidates.size()));
    for (int i = 0; i < candidates.size(); ++i)
        work.remove[static_cast<size_t>(i)] = i < yes.size() && yes.at(i) == QLatin1Char('1');
    return work;
}

bool ChannelUserPart::Reap(int pidfd, int mostMilliseconds, siginfo_t& ended)
{
    const QDeadlineTimer deadline(mostMilliseconds);
    for (;;) {
        ended = siginfo_t();
        const int waited = ::waitid(P_PID, static_cast<id_t>(child_), &ended, WEXITED | WNOHANG);
        if (waited == 0 && ended.si_pid == child_)
            return true;
        if (waited != 0 && errno != EINTR)
            return true; // not this process's child to wait for: nothing is left of it here
        if (deadline.hasExpired())
            return false;
        // The part's end shows on its pidfd; one that has ended and is held by a tracer, whom
        // the system lets reap it first, or a part without a pidfd, is looked at again in a
        // moment. Its last lines are written meanwhile.
        const bool waitOnPidfd = pidfd >= 0 && !Readable(pidfd);
        const int remaining = static_cast<int>(deadline.remainingTime());
        output_.RelayUntilReady(waitOnPidfd ? pidfd : -1, POLLIN,
                                waitOnPidfd ? remaining : std::min(ReapingTick, remaining));
    }
}

int ChannelUserPart::Finish(int exitCode)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // The user's part's last lines come while it ends.
    const int pidfd = SystemCalls::PidfdOpen(child_, 0);
    siginfo_t ended = {};
    bool reaped = Reap(pidfd, waits_.ending, ended);
    // A part that has ended but is not reaped is held by a tracer, whom killing changes nothing.
    const auto endedUnreaped = [&] { return pidfd >= 0 ? Readable(pidfd) : IsZombie(child_); };
    const bool stopped = !reaped && !endedUnreaped() && ::kill(child_, SIGKILL) == 0;
    if (stopped)
        reaped = Reap(pidfd, waits_.ending, ended);
    // Killed, a held part ends all the same; only its tracer may reap it.
    const bool heldEnded = !reaped && endedUnreaped();
    output_.RelayWhatIsLeft();
    if (pidfd >= 0)
        ::close(pidfd);
    // A run that ended before its question ends as the root part decided, whatever became
    // of the user's part: nothing waited for an answer.
    const bool decided = answered_ || !asked_;
    const char* const nothingRemoved = answered_ ? "" : " Nothing was removed.";
    if (!reaped) {
        std::fprintf(stderr, "brevane-uninstall: the part that asks and shows the messages could not be reaped: %s, "
                             "and another process of its user's may hold it (a tracer). It is left as it is.%s\n",
                     heldEnded ? "it has ended" : "it did not end, not even once it was killed", nothingRemoved);
        if (!decided)
            return CouldNotAsk;
        return exitCode == UninstallerProgram::Finished ? UninstallerProgram::StepsFailed : exitCode;
    }
    if (stopped) {
        std::fprintf(stderr, "brevane-uninstall: stopped the part that asks and shows the messages: it %s.%s\n",
                     late_ ? "did not answer in time" : "did not end once the talk was over", nothingRemoved);
        return decided ? exitCode : CouldNotAsk;
    }
    if (!lost_)
        return exitCode;
    // Whatever the user's part said about itself, and whatever status it chose, the root
    // part says that the talk ended early.
    std::fprintf(stderr, "brevane-uninstall: the part that asks and shows the messages ended before it was done (%s).%s\n",
                 ended.si_pid == child_ ? HowItEnded(ended).c_str() : "its status is unknown", nothingRemoved);
    return decided ? exitCode : CouldNotAsk;
}

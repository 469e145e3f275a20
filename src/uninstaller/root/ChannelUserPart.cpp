#include "uninstaller/root/ChannelUserPart.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller/root/ProcessStat.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/files/SystemCalls.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

// The frames of the user's part hold a word, or a bounded list of lines.
constexpr int LargestWordFrame = 64;
constexpr int LargestListFrame = 4 * 1024 * 1024;
// A word, a folder's entry name (at most 255 bytes, each shown in at most three) and a line
// cut to PartChannel::MostLineLength, with their lengths.
constexpr int LargestEntryFrame = LargestWordFrame + 3 * 255 + 3 * PartChannel::MostLineLength + 64;
// How root's lines name the user's part.
const std::string ThePart = "the part that asks and shows the messages";
// How often a part that has ended but cannot be reaped yet (a tracer holds it), or one
// without a pidfd to wait on, is looked at again.
constexpr int ReapingTick = 20;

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

// What the child that starts the user's part reported before it ended, when it could not
// start it: the status it ended with; -1 when it reported nothing (the part started).
int StarterReport(int fd)
{
    unsigned char status = 0;
    pollfd ready = {fd, POLLIN, 0};
    if (fd < 0 || ::poll(&ready, 1, 0) <= 0 || ::read(fd, &status, 1) != 1)
        return -1;
    return status;
}

bool Readable(int fd)
{
    pollfd ready = {fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

// The field of a process's state line that tells how many threads it has, counted from the
// state, the first after the name.
constexpr int ThreadsField = 18;

// Whether a child of this process that it has not reaped has ended, every thread of it, as
// its state in /proc tells, where no pidfd can: its id stays its own until it is reaped. A
// leader whose other threads are still ending is a zombie already, and cannot be reaped yet.
bool IsZombie(pid_t child)
{
    char text[1024];
    const char* afterName = ProcessStat::FieldsAfterName(child, text, sizeof text);
    if (!afterName || afterName[1] != ' ' || (afterName[2] != 'Z' && afterName[2] != 'X'))
        return false;
    const char* field = afterName + 1;
    for (int skipped = 1; skipped < ThreadsField && field; ++skipped)
        field = std::strchr(field + 1, ' ');
    return field && std::strtol(field, nullptr, 10) == 1;
}

} // namespace

ChannelUserPart::ChannelUserPart(int fd, pid_t child, int output, const UserPartWaits& waits, int startReport)
    : fd_(fd),
      // Whatever the channel waits for, a frame or room for one, the part's lines are written
      // meanwhile.
      channel_(fd,
               [this](int socket, short events, int timeout) {
                   return output_.RelayUntilReady(socket, events, timeout);
               }),
      child_(child),
      output_(output, [this] { StopFlooding(); }),
      waits_(waits),
      startReport_(startReport),
      // Its end shows on its pidfd; /proc tells it where there is none.
      pidfd_(child > 0 ? SystemCalls::PidfdOpen(child, 0) : -1)
{
    if (child > 0)
        channel_.ExpectSender(child);
}

ChannelUserPart::~ChannelUserPart()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (startReport_ >= 0)
        ::close(startReport_);
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

void ChannelUserPart::StopFlooding()
{
    // Only while the child is this process's and not reaped is its id still its own; past
    // that, or once it has ended (a dead part is killed without a word of the kernel's), what
    // floods is something it left running, and root has stopped reading it.
    if (!reaped_ && !HasEnded())
        flooded_ = ::kill(child_, SIGKILL) == 0;
}

std::string ChannelUserPart::HowItEnded(const siginfo_t& ended)
{
    if (ended.si_code != CLD_EXITED) {
        const char* name = ::strsignal(ended.si_status);
        return "signal " + std::to_string(ended.si_status) + (name ? std::string(" (") + name + ")" : std::string());
    }
    // Only the starter's own report tells its statuses from the same ones the part chose.
    const int reported = StarterReport(startReport_);
    if (reported == ExitStatus::CouldNotBecome && ended.si_status == reported)
        return "status " + std::to_string(reported) + ": it could not become the user who started the uninstaller";
    if (reported == ExitStatus::CouldNotStart && ended.si_status == reported)
        return "status " + std::to_string(reported) + ": it could not be started";
    return "status " + std::to_string(ended.si_status) + ", its own";
}

namespace {

// A wait, as a line says it.
std::string Duration(int milliseconds)
{
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s" : std::to_string(milliseconds) + " ms";
}

} // namespace

void ChannelUserPart::NoteBrokenFrame(char received, char expected)
{
    switch (channel_.LastFault()) {
    case PartChannel::Fault::Ended:
        return;
    case PartChannel::Fault::TooLarge:
        // A length of 0 is refused with the larger ones, but is no larger frame.
        brokenFrame_ = channel_.LastLength() == 0 ? std::string("it sent an empty frame")
                                                  : "it sent a frame of " + std::to_string(channel_.LastLength())
                                                        + " bytes, larger than any answer it was asked for";
        return;
    case PartChannel::Fault::Half:
        brokenFrame_ = "it sent half a frame and not the rest within " + Duration(waits_.frame);
        return;
    case PartChannel::Fault::Cut:
        brokenFrame_ = "it sent half a frame and closed its end of the talk";
        return;
    case PartChannel::Fault::Malformed:
        brokenFrame_ = "it sent a frame whose texts do not fit its length";
        return;
    case PartChannel::Fault::None:
        break;
    }
    if (received != expected)
        brokenFrame_ = "it sent a frame of another kind than it was asked for";
}

bool ChannelUserPart::Expect(char kind, QStringList& texts, int largest, int wait)
{
    char received = 0;
    if (lost_)
        return false;
    if (!output_.RelayUntilReady(fd_, POLLIN, wait)) {
        late_ = true;
    } else if (channel_.Receive(received, texts, largest, waits_.frame) && received == kind) {
        // The part never ends while root waits for a frame of its: one that comes once it has
        // ended, or that the system says another process sent, came from another process
        // holding its end of the talk.
        carriedOn_ = carriedOn_ || channel_.FromAnotherSender() || (!reaped_ && HasEnded());
        return true;
    } else {
        NoteBrokenFrame(received, kind);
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
        || !Expect(PartChannel::Answers, answers, candidates.size() + LargestEntryFrame, waits_.frame))
        return work;
    work.done = true;
    work.failures = Bounded(failures, work.omittedFailures);
    work.removed = Bounded(removed, work.omittedRemoved);
    const QString yes = answers.value(0);
    work.settingsInProgramFolder = answers.value(1);
    work.settingsFolder = answers.value(2);
    work.remove.resize(static_cast<size_t>(candidates.size()));
    work.inUse.resize(static_cast<size_t>(candidates.size()));
    for (int i = 0; i < candidates.size(); ++i) {
        work.remove[static_cast<size_t>(i)] = i < yes.size() && yes.at(i) == QLatin1Char('1');
        work.inUse[static_cast<size_t>(i)] = i < yes.size() && yes.at(i) == QLatin1Char('2');
    }
    return work;
}

bool ChannelUserPart::Reap(int pidfd, int mostMilliseconds, ReapWait until, siginfo_t& ended)
{
    const QDeadlineTimer deadline(mostMilliseconds);
    for (;;) {
        // Asked before the reaping: a part that had ended by then and is still not reaped is
        // held by a tracer, whatever the clock says.
        const bool hadEnded = until == ReapWait::UntilEnded && HasEnded();
        ended = siginfo_t();
        const int waited = ::waitid(P_PID, static_cast<id_t>(child_), &ended, WEXITED | WNOHANG);
        if (waited == 0 && ended.si_pid == child_)
            return reaped_ = true;
        if (waited != 0 && errno == EINTR)
            continue;
        if (waited != 0)
            return reaped_ = true; // not this process's child to wait for: nothing is left of it here
        if (hadEnded || deadline.hasExpired())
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
    siginfo_t ended = {};
    bool reaped = Reap(pidfd_, waits_.ending, ReapWait::UntilReaped, ended);
    // A part that has ended but is not reaped is held by a tracer, whom killing changes nothing.
    const bool stopped = !reaped && !HasEnded() && ::kill(child_, SIGKILL) == 0;
    // Killed, the part ends as soon as it runs again, which a loaded machine may put off:
    // what is waited for is its end, not a time, and one held once it has ended had its
    // tracer's time already.
    if (stopped)
        reaped = Reap(pidfd_, waits_.killed, ReapWait::UntilEnded, ended);
    // Killed, a held part ends all the same; only its tracer may reap it.
    const bool heldEnded = !reaped && HasEnded();
    output_.RelayWhatIsLeft();
    // A run that ended before its question ends as the root part decided, whatever became
    // of the user's part: nothing waited for an answer.
    const bool decided = answered_ || !asked_;
    const int asDecided = decided ? exitCode : ExitStatus::NobodyAsked;
    // A run whose part cannot be shown to have done its share does not end as a complete one.
    const int asFailed = !decided ? ExitStatus::NobodyAsked
                         : exitCode == ExitStatus::Finished ? ExitStatus::StepsFailed
                                                                    : exitCode;
    const char* const nothingRemoved = answered_ ? "" : " Nothing was removed.";
    const bool known = reaped && ended.si_pid == child_;
    if (!reaped) {
        const std::string state = heldEnded ? "it has ended" : "it did not end, not even once it was killed";
        Say(ThePart + " could not be reaped: " + state
                + ", and another process of its user's may hold it (a tracer). It is left as it is",
            nothingRemoved);
        return asFailed;
    }
    // Stopped for flooding is what root did only when root's kill is how the part ended: one
    // that ended otherwise in the meantime is said as it ended.
    if (flooded_ && known && ended.si_code == CLD_KILLED && ended.si_status == SIGKILL) {
        Say("stopped " + ThePart + ": it wrote more than 1 MiB on its standard output and error", nothingRemoved);
        return CarriedOnOrNot(asDecided, asFailed);
    }
    if (stopped) {
        const std::string why = late_                  ? std::string("did not answer in time")
                                : !brokenFrame_.empty() ? "broke the talk: " + brokenFrame_
                                                        : std::string("did not end once the talk was over");
        Say("stopped " + ThePart + ": it " + why, nothingRemoved);
        return CarriedOnOrNot(asDecided, asFailed);
    }
    if (carriedOn_) {
        // The frames that came after it ended were another process's of its user's, holding
        // its end of the talk: not the part root started.
        Say(ThePart + " ended (" + (known ? HowItEnded(ended) : std::string("its status is unknown"))
                + ") before the talk was over, and another process of its user's answered for it",
            nothingRemoved);
        return asFailed;
    }
    if (!lost_) {
        if (!known || ended.si_code == CLD_EXITED)
            return exitCode;
        Say(ThePart + " was ended by " + HowItEnded(ended), nothingRemoved);
        return asFailed;
    }
    // A part ended by a signal cannot be shown to have done its share, however far the talk
    // went.
    const int asEnded = known && ended.si_code != CLD_EXITED ? asFailed : asDecided;
    // Whatever the user's part said about itself, and whatever status it chose, the root
    // part says that the talk ended early, and how a frame broke it.
    const std::string how = known ? HowItEnded(ended) : std::string("its status is unknown");
    Say(ThePart + (brokenFrame_.empty() ? " ended before it was done (" + how + ")"
                                        : " broke the talk (" + brokenFrame_ + ") and ended (" + how + ")"),
        nothingRemoved);
    return asEnded;
}

int ChannelUserPart::CarriedOnOrNot(int asDecided, int asFailed) const
{
    if (!carriedOn_)
        return asDecided;
    // Whatever root did to the part, what answered once it had ended was not the part root
    // started: the run cannot be shown to be the one asked for.
    Say(ThePart + " had ended before the talk was over, and another process of its user's answered for it", "");
    return asFailed;
}

bool ChannelUserPart::HasEnded() const
{
    return pidfd_ >= 0 ? Readable(pidfd_) : IsZombie(child_);
}

void ChannelUserPart::Say(const std::string& sentence, const char* after)
{
    std::fprintf(stderr, "brevane-uninstall: %s.%s\n", sentence.c_str(), after);
}

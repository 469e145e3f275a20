#include "uninstaller/root/ChannelUserPart.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller/shared/UninstallReport.h"

namespace {

// The frames of the user's part hold a word, or a bounded list of lines.
constexpr int LargestWordFrame = 64;
constexpr int LargestListFrame = 4 * 1024 * 1024;
// Once the talk is over, the user's part has nothing left to do but end, which takes it a
// moment; one that stays could keep root waiting for ever.
constexpr int MostEndingMilliseconds = 5000;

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

} // namespace

ChannelUserPart::ChannelUserPart(int fd, pid_t child, int output)
    : fd_(fd), channel_(fd), child_(child), output_(output)
{
}

ChannelUserPart::~ChannelUserPart()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ChannelUserPart::Expect(char kind, QStringList& texts, int largest)
{
    char received = 0;
    if (!lost_)
        output_.RelayUntilReadable(fd_);
    if (!lost_ && channel_.Receive(received, texts, largest) && received == kind)
        return true;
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

void ChannelUserPart::Show(Box box, const QString& title, const QString& text)
{
    QStringList texts;
    if (!lost_ && !channel_.Send(PartChannel::Show, {QString::fromLatin1(BoxName(box)), title, text}))
        lost_ = true;
    Expect(PartChannel::Shown, texts, LargestWordFrame);
}

std::optional<bool> ChannelUserPart::Ask(const QString& title, const QString& text)
{
    QStringList texts;
    asked_ = true;
    if (!lost_ && !channel_.Send(PartChannel::Ask, {title, text}))
        lost_ = true;
    if (!Expect(PartChannel::Answer, texts, LargestWordFrame))
        return std::nullopt;
    answered_ = true;
    return texts.value(0) == QLatin1String("yes");
}

UserWork ChannelUserPart::Work(const QString& product, const QStringList& candidates)
{
    UserWork work;
    if (!lost_ && !channel_.Send(PartChannel::Work, QStringList(product) + candidates))
        lost_ = true;
    QStringList failures;
    QStringList removed;
    QStringList answers;
    if (!Expect(PartChannel::Failures, failures, LargestListFrame) || !Expect(PartChannel::Removed, removed, LargestListFrame)
        || !Expect(PartChannel::Answers, answers, candidates.size() + LargestWordFrame))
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

int ChannelUserPart::Finish(int exitCode)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // The user's part's last lines come while it ends.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
    const bool ended = output_.RelayUntilEnded(pidfd, MostEndingMilliseconds);
    if (pidfd >= 0)
        ::close(pidfd);
    const bool stopped = !ended && ::kill(child_, SIGKILL) == 0;
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(child_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // A run that ended before its question ends as the root part decided, whatever became
    // of the user's part: nothing waited for an answer.
    const bool decided = answered_ || !asked_;
    if (stopped) {
        std::fprintf(stderr, "brevane-uninstall: stopped the part that asks and shows the messages: it did not end "
                             "once the talk was over.%s\n",
                     answered_ ? "" : " Nothing was removed.");
        return decided ? exitCode : CouldNotAsk;
    }
    if (!lost_)
        return exitCode;
    // The user's part that found no display said so itself, in one line.
    const bool explained = reaped == child_ && WIFEXITED(status) && WEXITSTATUS(status) == CouldNotAsk;
    if (!explained) {
        std::fprintf(stderr, "brevane-uninstall: the part that asks and shows the messages ended before it was "
                             "done (%s %d).%s\n",
                     reaped == child_ && WIFSIGNALED(status) ? "signal" : "status",
                     reaped == child_ && WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                     answered_ ? "" : " Nothing was removed.");
    }
    return decided ? exitCode : CouldNotAsk;
}

#pragma once

#include <signal.h>
#include <string>
#include <sys/types.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/channel/UserPart.h"
#include "uninstaller/root/UserPartOutput.h"

// How long the root part waits for the user's part, in milliseconds, each wait bounded: the
// user may trace the part and hold it still for ever, or send half a frame and stop.
struct UserPartWaits
{
    // For a question's answer or a message's close: a person takes their time.
    int person = 60 * 60 * 1000;
    // For the user's steps to be done: reading the user's list takes a fraction of a second.
    int work = 2 * 60 * 1000;
    // For the rest of a frame once its first byte has come, and for the part to take a frame
    // it is sent.
    int frame = 10 * 1000;
    // For the part to end once the talk is over.
    int ending = 5 * 1000;
    // For the part to end once it has been killed. The system ends a killed process as soon
    // as it runs again, however loaded the machine, and this wait ends with it: only a part
    // the kernel holds (a file system that does not answer) or a tracer stops at its exit
    // waits it out.
    int killed = 30 * 1000;
};

// The root part's side of the talk with the user's part, a child process that has become
// the user (PrivilegeSeparation). Whatever comes back is taken as text to show, or as a
// yes or a no, and bounded: a question's answer is a word, the user's lines are at most
// UninstallReport::MostKept per list of PartChannel::MostLineLength characters each, and
// the answers about files are one letter per file asked about. Every wait on it has an end
// (UserPartWaits): a part that does not answer in time has broken the talk.
class ChannelUserPart : public UserPart
{
public:
    // Talks over the socket fd (owned from here on) with the user's part, the child process
    // child, and writes what it writes into the pipe output (owned; -1 for none) while it
    // waits for it. startReport (owned; -1 for none) is the pipe on which the child says why
    // it could not start the part (ExitStatus::CouldNotBecome, CouldNotStart): a status that
    // did not come that way is the part's own.
    ChannelUserPart(int fd, pid_t child, int output = -1, const UserPartWaits& waits = UserPartWaits(),
                    int startReport = -1);
    ~ChannelUserPart() override;
    ChannelUserPart(const ChannelUserPart&) = delete;
    ChannelUserPart& operator=(const ChannelUserPart&) = delete;

    void Show(Box box, const QString& title, const QString& text, const QString& details) override;
    std::optional<bool> Ask(const QString& title, const QString& text) override;
    UserWork Work(const QString& product, const QStringList& candidates) override;

    // Ends the talk and waits for the user's part to end (it closes the last message
    // first), a few seconds at most: one that stays is killed, and one that does not end once
    // killed, or that has ended and cannot be reaped (another process of its user's may hold
    // it), is left. Each is
    // said on standard error, as is a part that ended before it was done, whatever its
    // status, one that broke the talk (with how), one that flooded its output and was
    // stopped, and one ended by a signal, whatever process of its user's answered for it.
    // Answers the exit code the run ends with, given the one the uninstall ended with:
    // ExitStatus::NobodyAsked when the user's part went before it answered the question it
    // was asked; the code of failed steps when the part could not be reaped or was ended by a signal.
    int Finish(int exitCode);

private:
    // Sends a frame, which the part must take within UserPartWaits::frame; the talk is lost
    // otherwise.
    void Hand(char kind, const QStringList& texts);
    // The next frame, when it is of the kind expected and comes within wait milliseconds;
    // the talk is lost otherwise.
    bool Expect(char kind, QStringList& texts, int largest, int wait);
    // How long Reap waits: until the part is reaped, or no longer once it has ended.
    enum class ReapWait
    {
        UntilReaped,
        UntilEnded
    };
    // Reaps the user's part, waiting at most mostMilliseconds for it to end (through pidfd
    // when there is one); false when it is still there.
    bool Reap(int pidfd, int mostMilliseconds, ReapWait until, siginfo_t& ended);
    // Lines of the user's part, bounded, and how many more it left out.
    static QStringList Bounded(const QStringList& texts, int& omitted);
    // Notes how the last frame broke the talk, for Finish to say.
    void NoteBrokenFrame(char received, char expected);
    // How the part ended, for root's lines: a status it chose is said to be its own; one its
    // starter reported is said as what happened.
    std::string HowItEnded(const siginfo_t& ended);
    // Stops the part that has written more than its output may hold: every wait would
    // otherwise have root read and drop whatever it writes.
    void StopFlooding();
    // asFailed, said on standard error, when frames came once the part had ended (another
    // process of its user's carried the talk on); asDecided otherwise.
    int CarriedOnOrNot(int asDecided, int asFailed) const;
    // Whether the part has ended, reaped or not.
    bool HasEnded() const;
    // Root's line about the part: the sentence, then after.
    static void Say(const std::string& sentence, const char* after);

    int fd_;
    PartChannel channel_;
    pid_t child_;
    UserPartOutput output_;
    UserPartWaits waits_;
    int startReport_;
    int pidfd_;
    bool lost_ = false;
    bool late_ = false;
    // Whether the part was stopped for flooding its output.
    bool flooded_ = false;
    // Once reaped, the part's id may be another process's.
    bool reaped_ = false;
    // Whether a frame came once the part had ended.
    bool carriedOn_ = false;
    // How a frame of the part's broke the talk; empty when none did.
    std::string brokenFrame_;
    bool asked_ = false;
    bool answered_ = false;
};

#pragma once

#include <sys/types.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/channel/UserPart.h"
#include "uninstaller/root/UserPartOutput.h"

// The root part's side of the talk with the user's part, a child process that has become
// the user (PrivilegeSeparation). Whatever comes back is taken as text to show, or as a
// yes or a no, and bounded: a question's answer is a word, the user's lines are at most
// UninstallReport::MostKept per list of PartChannel::MostLineLength characters each, and
// the answers about files are one letter per file asked about.
class ChannelUserPart : public UserPart
{
public:
    // The exit code of a run whose user's part could not be asked (no display, most often:
    // the user's part says so itself, and ends with this code too).
    static constexpr int CouldNotAsk = 255;

    // Talks over the socket fd (owned from here on) with the user's part, the child process
    // child, and writes what it writes into the pipe output (owned; -1 for none) while it
    // waits for it.
    ChannelUserPart(int fd, pid_t child, int output = -1);
    ~ChannelUserPart() override;
    ChannelUserPart(const ChannelUserPart&) = delete;
    ChannelUserPart& operator=(const ChannelUserPart&) = delete;

    void Show(Box box, const QString& title, const QString& text) override;
    std::optional<bool> Ask(const QString& title, const QString& text) override;
    UserWork Work(const QString& product, const QStringList& candidates) override;

    // Ends the talk and waits for the user's part to end (it closes the last message
    // first), a few seconds at most: one that stays is stopped. Answers the exit code the
    // run ends with, given the one the uninstall ended with: CouldNotAsk when the user's
    // part went before it answered the question it was asked.
    int Finish(int exitCode);

private:
    // The next frame, when it is of the kind expected; the talk is lost otherwise.
    bool Expect(char kind, QStringList& texts, int largest);
    // Lines of the user's part, bounded, and how many more it left out.
    static QStringList Bounded(const QStringList& texts, int& omitted);

    int fd_;
    PartChannel channel_;
    pid_t child_;
    UserPartOutput output_;
    bool lost_ = false;
    bool asked_ = false;
    bool answered_ = false;
};

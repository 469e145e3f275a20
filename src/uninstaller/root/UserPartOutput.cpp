#include "uninstaller/root/UserPartOutput.h"

#include <QDeadlineTimer>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/files/UninstallReport.h"

UserPartOutput::UserPartOutput(int fd, std::function<void()> flooded) : fd_(fd), flooded_(std::move(flooded))
{
}

UserPartOutput::~UserPartOutput()
{
    Close();
}

bool UserPartOutput::RelayUntilReady(int fd, short events, int timeout)
{
    const QDeadlineTimer deadline(timeout < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout));
    for (;;) {
        pollfd polled[2] = {{fd, events, 0}, {fd_, POLLIN, 0}};
        const int ready = ::poll(polled, 2, static_cast<int>(deadline.remainingTime()));
        // A wait that cannot be made finds nothing ready: the caller never goes on to a call
        // that would block without an end.
        if (ready < 0 && errno != EINTR)
            return false;
        // The user's part's lines come first: those it wrote before a frame are written
        // before what the frame brings.
        if (ready > 0 && polled[1].revents != 0)
            ReadAvailable();
        // With the pipe closed (at its end, or past the bound), poll() passes it over.
        if (ready > 0 && polled[0].revents != 0)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

void UserPartOutput::RelayWhatIsLeft()
{
    // What the user's part wrote before it ended is in the pipe, at most what the pipe holds;
    // more is not read, as something it left running may go on writing for ever.
    qint64 left = fd_ >= 0 ? ::fcntl(fd_, F_GETPIPE_SZ) : 0;
    pollfd pipe = {fd_, POLLIN, 0};
    while (fd_ >= 0 && left > 0 && ::poll(&pipe, 1, 0) > 0) {
        left -= ReadAvailable();
        pipe.fd = fd_;
    }
}

qint64 UserPartOutput::ReadAvailable()
{
    char bytes[65536];
    const ssize_t count = ::read(fd_, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    if (count <= 0) {
        if (!line_.isEmpty())
            WriteLine(line_);
        line_.clear();
        Close();
        return 0;
    }
    for (ssize_t i = 0; i < count && fd_ >= 0; ++i) {
        if (bytes[i] == '\n') {
            WriteLine(line_);
            line_.clear();
            continue;
        }
        line_ += bytes[i];
        // A line without end is written in pieces, each cut as a line is.
        if (line_.size() > 4 * PartChannel::MostLineLength) {
            WriteLine(line_);
            line_.clear();
        }
    }
    return count;
}

void UserPartOutput::WriteLine(const QByteArray& line)
{
    // Past the bound, the note that says so was the last line written.
    if (written_ > MostBytes)
        return;
    QByteArray text =
        Mark + PartChannel::Cut(UninstallReport::Escaped(QString::fromUtf8(line), false)).toUtf8() + '\n';
    const bool bound = written_ + text.size() > MostBytes;
    if (bound) {
        text = "brevane-uninstall: the part that asks wrote more than 1 MiB; the rest is left out.\n";
        written_ = MostBytes + 1;
    } else {
        written_ += text.size();
    }
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
    if (bound) {
        // The part is stopped before its pipe closes: closed first, the pipe would end it on
        // its next write, and its end would be its own (SIGPIPE) rather than the stop.
        if (flooded_)
            flooded_();
        Close();
    }
}

void UserPartOutput::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

#pragma once

#include <QByteArray>
#include <sys/types.h>

// What the user's part writes on its standard output and error. It holds no stream of
// root's (a terminal of root's could be typed into, a file of root's written anywhere), only
// a pipe to the root part, which writes what comes through on its own standard error: a line
// at a time, escaped, so that no control character of the user's reaches root's terminal, each
// line cut to PartChannel::MostLineLength and at most MostBytes in all.
class UserPartOutput
{
public:
    static constexpr qint64 MostBytes = 1024 * 1024;

    // Reads the pipe fd (owned from here on); -1 for none.
    explicit UserPartOutput(int fd);
    ~UserPartOutput();
    UserPartOutput(const UserPartOutput&) = delete;
    UserPartOutput& operator=(const UserPartOutput&) = delete;

    // Waits until fd can be read or has ended, writing meanwhile what comes through: the
    // user's part never waits on a full pipe while the root part waits on it.
    void RelayUntilReadable(int fd);
    // The same until the process behind pidfd has ended, for at most mostMilliseconds, then
    // what is left in the pipe, at most what it holds: anything the user's part left running
    // with the pipe is not waited for. Answers whether it ended (also when pidfd is -1: it
    // cannot be told).
    bool RelayUntilEnded(int pidfd, int mostMilliseconds);

private:
    // Waits at most timeout milliseconds (-1: without end) for fd or the pipe, writing what
    // the pipe brings; true once fd is ready, or nothing more can be waited for.
    bool WaitFor(int fd, int timeout);
    // Reads what the pipe holds now, answering how many bytes; closes it at its end.
    qint64 ReadAvailable();
    void WriteLine(const QByteArray& line);

    int fd_;
    QByteArray line_;
    qint64 written_ = 0;
};

#pragma once

#include <QByteArray>
#include <functional>
#include <sys/types.h>

// What the user's part writes on its standard output and error. It holds no stream of
// root's (a terminal of root's could be typed into, a file of root's written anywhere), only
// a pipe to the root part, which writes what comes through on its own standard error: a line
// at a time, each marked as the user's part's (so that none reads as a line of root's),
// escaped (so that no control character of the user's reaches root's terminal), cut to
// PartChannel::MostLineLength, and at most MostBytes in all. Past that, nothing more is read:
// a part that floods its output would have root read and drop it for as long as any wait
// lasts, so the owner is told (to stop the part) and the pipe is closed.
class UserPartOutput
{
public:
    static constexpr qint64 MostBytes = 1024 * 1024;
    // What each line of the user's part begins with on root's standard error.
    static constexpr const char* Mark = "user's part: ";

    // Reads the pipe fd (owned from here on); -1 for none. flooded is called once, when the
    // part has written more than MostBytes.
    explicit UserPartOutput(int fd, std::function<void()> flooded = {});
    ~UserPartOutput();
    UserPartOutput(const UserPartOutput&) = delete;
    UserPartOutput& operator=(const UserPartOutput&) = delete;

    // Waits until fd is ready for events (POLLIN: it can be read or has ended; POLLOUT: it
    // can be written or its peer went), for at most timeout milliseconds (-1: without end),
    // writing meanwhile what comes through: the user's part never waits on a full pipe while
    // the root part waits on it, for a frame or to hand it one. With fd -1, only writes what
    // comes for that long. Answers whether fd is ready.
    bool RelayUntilReady(int fd, short events, int timeout);
    // What is left in the pipe, at most what it holds: anything the user's part left running
    // with the pipe is not waited for.
    void RelayWhatIsLeft();

private:
    // Reads what the pipe holds now, answering how many bytes; closes it at its end.
    qint64 ReadAvailable();
    void WriteLine(const QByteArray& line);

    // Closes the pipe: nothing more is read from it.
    void Close();

    int fd_;
    std::function<void()> flooded_;
    QByteArray line_;
    qint64 written_ = 0;
};

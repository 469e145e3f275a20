#pragma once

#include <QDeadlineTimer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <sys/types.h>

// The two parts of the uninstaller talk over a stream socket in frames: a length, a kind
// (one letter) and a list of texts. Each side reads no frame larger than it expects of
// the other, and a frame that breaks these rules ends the talk.
class PartChannel
{
public:
    // The frames the root part sends.
    static constexpr char Show = 'S';     // box kind, title, text, details; answered by Shown
    static constexpr char Ask = 'A';      // title, text; answered by Answer
    static constexpr char Work = 'W';     // product, the files to ask about; answered by
                                          // Failures, Removed and Answers
    // The frames the user's part sends.
    static constexpr char Shown = 's';    // nothing
    static constexpr char Answer = 'a';   // "yes" or "no"
    static constexpr char Failures = 'f'; // how many were left out, then the lines
    static constexpr char Removed = 'r';  // how many were left out, then the paths
    static constexpr char Answers = 'w';  // one '1' or '0' per file asked about, then the
                                          // program folder's entry that holds the user's
                                          // settings folder, if any, and that folder

    // The descriptor the user's part finds its channel at.
    static constexpr int UserPartDescriptor = 3;

    // The longest line of the user's part that goes whole; longer ones are cut, on both
    // sides of the talk.
    static constexpr int MostLineLength = 2000;
    // A line cut to MostLineLength.
    static QString Cut(const QString& line);

    // Waits until the socket fd is ready for events (POLLIN, POLLOUT) or timeout milliseconds
    // have passed (-1: without end); answers whether it is ready. The root part writes its
    // user's part's lines meanwhile (UserPartOutput).
    using Wait = std::function<bool(int fd, short events, int timeout)>;

    // Why the last Receive() answered false.
    enum class Fault
    {
        None,
        Ended,    // the peer closed its end before a frame began
        TooLarge, // the frame's length is larger than the largest expected, or none at all
        Half,     // a frame began, and its rest did not come in time
        Cut,      // a frame began, and the peer closed its end before its rest
        Malformed // the texts do not fit the frame's length
    };

    // Works on a socket it does not own, waiting on it with wait (poll() alone when none).
    explicit PartChannel(int fd, Wait wait = Wait());

    // Sends a frame, which the peer must take within mostMilliseconds (-1: however long it
    // takes): a peer that stops reading cannot keep this side waiting either. False when the
    // peer went, or did not take it in time.
    bool Send(char kind, const QStringList& texts, int mostMilliseconds = -1);
    // The next frame, when it is no larger than largest bytes and well formed; false at the
    // end of the talk or on a broken frame. Once its first byte has come, the rest must come
    // within mostMilliseconds (-1: however long it takes): a peer that sends half a frame and
    // stops cannot keep this side waiting.
    bool Receive(char& kind, QStringList& texts, int largest, int mostMilliseconds = -1);
    // From now on, tells whether a frame comes from another process than process (as the
    // system says who sent it): another process that holds the peer's end of the socket.
    // False when the system cannot say.
    bool ExpectSender(pid_t process);
    // Whether bytes of the last frame Receive() took came from another process than the one
    // ExpectSender named (or from one the system could not name).
    bool FromAnotherSender() const { return otherSender_; }
    // Why the last Receive() failed, and the length the frame claimed (for TooLarge).
    Fault LastFault() const { return fault_; }
    uint32_t LastLength() const { return length_; }

private:
    bool WriteAll(const char* bytes, size_t size, const QDeadlineTimer& deadline);
    bool ReadAll(char* bytes, size_t size, const QDeadlineTimer& deadline);
    // Whether the socket became ready for events before the deadline.
    bool Ready(short events, const QDeadlineTimer& deadline) const;

    // Receive() ending with fault.
    bool Failed(Fault fault);

    int fd_;
    Wait wait_;
    Fault fault_ = Fault::None;
    // Whether the last read found the peer's end closed.
    bool closed_ = false;
    uint32_t length_ = 0;
    pid_t expectedSender_ = 0;
    bool otherSender_ = false;
};

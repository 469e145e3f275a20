#pragma once

#include <QDeadlineTimer>
#include <QStringList>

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
    static constexpr char Answers = 'w';  // one '1' or '0' per file asked about

    // The descriptor the user's part finds its channel at.
    static constexpr int UserPartDescriptor = 3;

    // The longest line of the user's part that goes whole; longer ones are cut, on both
    // sides of the talk.
    static constexpr int MostLineLength = 2000;
    // A line cut to MostLineLength.
    static QString Cut(const QString& line);

    // Works on a socket it does not own.
    explicit PartChannel(int fd) : fd_(fd) {}

    bool Send(char kind, const QStringList& texts);
    // The next frame, when it is no larger than largest bytes and well formed; false at the
    // end of the talk or on a broken frame. Once its first byte has come, the rest must come
    // within mostMilliseconds (-1: however long it takes): a peer that sends half a frame and
    // stops cannot keep this side waiting.
    bool Receive(char& kind, QStringList& texts, int largest, int mostMilliseconds = -1);

private:
    bool WriteAll(const char* bytes, size_t size);
    bool ReadAll(char* bytes, size_t size, const QDeadlineTimer& deadline);

    int fd_;
};

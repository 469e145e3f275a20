#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class ImageCodecError;

// A failure to read or write an image file, carrying the text shown to the user.
class ImageIOException : public std::exception
{
public:
    // The message for a failure code (see ImageIOException.cpp) followed by the detail,
    // which says what the user can act on; the write message (code 7) holds it in its text.
    ImageIOException(int code, const QString& detail);
    // A ready message.
    explicit ImageIOException(const QString& message);
    ImageIOException(const ImageIOException& other) = default;
    ~ImageIOException() override;

    // A codec's failure to read a file: each cause with its own code (the file could not
    // be opened, is no JPEG or TIFF, is damaged, holds what is not read) and the codec's
    // or the system's reason as the detail; a picture too large is said in the codec's words.
    static ImageIOException FromReadError(const ImageCodecError& error);
    // A failed step of writing: detail names the step and its error code. A cause that
    // lies with the file system (no permission, a read-only or full disk, a missing
    // folder) is an I/O error (code 2) with the system's reason; any other keeps the write
    // message (code 7).
    static ImageIOException FromWriteError(const QString& detail, int errorCode);
    // The same for a step that writes the output file itself: where the file system is the
    // cause (or the disk failed), TargetFileSystemError keeps its reason, which the caller
    // words for the folder it chose (FileWriteSentence).
    static ImageIOException FromTargetWriteError(const QString& detail, int errorCode);
    // A read refused for the memory its work would take, in the budget's sentence.
    static ImageIOException MemoryRefusal(const QString& sentence);

    // The system's reason the output file could not be made or written; 0 when the cause
    // lies elsewhere (the photo, the codec, the temporary folder).
    int TargetFileSystemError() const { return targetFileSystemError_; }

    // What a read failed on, for words that fit the caller's user.
    enum class Cause
    {
        Other,
        // No decoder knows the file's contents.
        NotAPhoto,
        // A decoder took the file but its data is broken or ends early.
        Damaged,
        // The memory its work would take is not there now: the same read may fit once
        // other work has let go of its memory.
        Memory,
    };
    Cause ReadCause() const { return cause_; }
    // The codec's reason alone, as a sentence, for a read's failure; empty for others.
    const QString& Reason() const { return reason_; }
    // The library's own words for a read's failure, without the file's name; empty where the
    // reason says all. The message ends with them, in DetailSentence.
    const QString& Detail() const { return detail_; }
    // The detail as the sentence the message ends with ("The decoder said: "..."."); empty
    // for none.
    QString DetailSentence() const;

    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    ImageIOException(int code, const QString& detail, Cause cause);
    // Keeps the library's words of error as the detail, and ends the message with them.
    ImageIOException WithDetailOf(const ImageCodecError& error) &&;

    Cause cause_ = Cause::Other;
    QString reason_;
    QString detail_;
    QString message_;
    QByteArray utf8_;
    int targetFileSystemError_ = 0;
};

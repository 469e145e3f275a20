#pragma once

#include <stdexcept>
#include <string>

// A failure of the image codec layer. The code is errno-style (EIO when the codec library
// names no system error), so that the caller can print it and tell a transient failure
// (another process holding the file) from a permanent one. The message says what is wrong
// in the program's own words, as a lower-case phrase without the file's name (the caller
// names the file); where a library's words told it, they are kept apart as the detail.
class ImageCodecError : public std::runtime_error
{
public:
    enum class Kind {
        CannotOpen,   // the file could not be opened; code says why
        Unrecognised, // no decoder knows the file's contents
        Corrupt,      // a decoder took the file but its data is broken or truncated
        Unsupported,  // valid data the codec cannot handle (a compression or layout)
        TooLarge,     // a picture of more pixels or scans than any photo the program is given
        Cancelled,    // the reader asked the decoder to stop (SetCancelFlag)
        Failed        // any other failure, mostly of writing
    };

    ImageCodecError(Kind kind, int code, const std::string& message, std::string detail = std::string());

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    // The library's own words for the failure ("ZIPDecode: ZLib error"), without the file's
    // name; empty where the message says all.
    const std::string& detail() const { return detail_; }
    // True when retrying the same operation a little later may succeed.
    bool IsTransient() const;

private:
    Kind kind_;
    int code_;
    std::string detail_;
};

#pragma once

#include <cerrno>
#include <string>
#include <tiffio.h>

#include "formats/codec/ImageCodecError.h"

// An open libtiff file whose error and warning messages come to this object instead of
// stderr, without the file's name: the program's own words name the file once, and
// libtiff's are kept only as the detail of a failure. It stays at one address (libtiff
// keeps a pointer to it), so it is neither copied nor moved.
class TiffHandle
{
public:
    // Opens for reading, taking over the descriptor (closed on failure too). Throws
    // ImageCodecError (Corrupt).
    explicit TiffHandle(int descriptor);
    // Writes a new file through the descriptor of an empty file open for writing and
    // reading, in that byte order, taking it over (closed on failure too). Throws
    // ImageCodecError (Failed).
    TiffHandle(int descriptor, bool bigEndian);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return tiff_; }
    // Closes the file, flushing what was written; false when libtiff reported an error
    // at any time since the last ClearError.
    bool Close();

    bool HadError() const { return hadError_; }
    void ClearError();
    const std::string& LastError() const { return lastError_; }
    // errno seen with the last error, EIO when there was none.
    int LastErrorCode() const { return lastErrorCode_ != 0 ? lastErrorCode_ : EIO; }
    // The first warning since ClearWarnings about the data being decoded, in libtiff's
    // words (libjpeg's too, for a JPEG-compressed strip): libtiff and libjpeg warn of what
    // they make up or drop and go on, so the reader asks after each read. Empty for none;
    // notices of a strip's form that lose nothing (TiffHandle.cpp) are not counted.
    const std::string& DataWarning() const { return dataWarning_; }
    // Whether that warning says libjpeg ran out of a JPEG-compressed strip's data: it then
    // goes on with grey rows.
    bool JpegDataEndedEarly() const { return jpegDataEndedEarly_; }
    void ClearWarnings();

private:
    // Opens through descriptor, taken over; throws failure when libtiff refuses.
    void OpenDescriptor(int descriptor, const char* name, const char* mode, ImageCodecError::Kind failure);
    static int OnError(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    static int OnWarning(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    TIFFOpenOptions* Options();

    TIFF* tiff_ = nullptr;
    bool hadError_ = false;
    std::string lastError_;
    int lastErrorCode_ = 0;
    std::string dataWarning_;
    bool jpegDataEndedEarly_ = false;
};

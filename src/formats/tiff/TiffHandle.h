#pragma once

#include <QString>
#include <cerrno>
#include <string>
#include <tiffio.h>

#include "formats/codec/ImageCodecError.h"

// An open libtiff file whose error and warning messages come to this object instead of
// stderr. It stays at one address (libtiff keeps a pointer to it), so it is neither copied
// nor moved.
class TiffHandle
{
public:
    // Opens for reading, taking over the descriptor (closed on failure too); path only
    // names the file in messages. Throws ImageCodecError (Corrupt).
    TiffHandle(int descriptor, const QString& path);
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
    // Whether libjpeg, decoding a JPEG-compressed strip, ran out of the strip's data: it
    // then goes on with grey rows and only warns, so the reader asks after each read.
    bool JpegDataEndedEarly() const { return jpegDataEndedEarly_; }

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
    bool jpegDataEndedEarly_ = false;
};

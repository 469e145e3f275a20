#pragma once

#include <QString>
#include <cerrno>
#include <string>
#include <tiffio.h>

// An open libtiff file whose error and warning messages come to this object instead of
// stderr. It stays at one address (libtiff keeps a pointer to it), so it is neither copied
// nor moved.
class TiffHandle
{
public:
    // Opens for reading, taking over the descriptor (closed on failure too); path only
    // names the file in messages. Throws ImageCodecError (Corrupt).
    TiffHandle(int descriptor, const QString& path);
    // Creates or truncates path for writing, in that byte order. Throws ImageCodecError
    // (Failed).
    TiffHandle(const QString& path, bool bigEndian);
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

private:
    static int OnError(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    static int OnWarning(TIFF*, void*, const char*, const char*, va_list);
    TIFFOpenOptions* Options();

    TIFF* tiff_ = nullptr;
    bool hadError_ = false;
    std::string lastError_;
    int lastErrorCode_ = 0;
};

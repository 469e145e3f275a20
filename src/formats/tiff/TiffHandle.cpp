#include "formats/tiff/TiffHandle.h"

#include <QFile>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"

namespace {

struct OptionsDeleter
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
using OptionsPointer = std::unique_ptr<TIFFOpenOptions, OptionsDeleter>;

// Whether a warning libtiff passes on from libjpeg says the strip's JPEG data ran out
// before its picture did: libjpeg's own texts, which take no values, as libtiff formats them.
bool TellsJpegDataEndedEarly(const char* module, const char* text)
{
    if (!module || std::strcmp(module, "JPEGLib") != 0)
        return false;
    jpeg_error_mgr messages;
    jpeg_std_error(&messages);
    return std::strcmp(text, messages.jpeg_message_table[JWRN_JPEG_EOF]) == 0
           || std::strcmp(text, messages.jpeg_message_table[JWRN_HIT_MARKER]) == 0;
}

} // namespace

TIFFOpenOptions* TiffHandle::Options()
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::OnWarning, this);
    return options;
}

void TiffHandle::OpenDescriptor(int descriptor, const char* name, const char* mode, ImageCodecError::Kind failure)
{
    OptionsPointer options;
    try {
        options.reset(Options());
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    errno = 0;
    tiff_ = TIFFFdOpenExt(descriptor, name, mode, options.get());
    if (!tiff_) {
        ::close(descriptor);
        throw ImageCodecError(failure, LastErrorCode(), lastError_);
    }
}

TiffHandle::TiffHandle(int descriptor, const QString& path)
{
    // "m": read with read(), never map the file, so that a file cut short by another
    // process gives an error instead of a bus error.
    OpenDescriptor(descriptor, QFile::encodeName(path).constData(), "rm", ImageCodecError::Kind::Corrupt);
}

TiffHandle::TiffHandle(int descriptor, bool bigEndian)
{
    // The name only appears in libtiff's messages, which name no file to the user.
    OpenDescriptor(descriptor, "new TIFF file", bigEndian ? "wb" : "wl", ImageCodecError::Kind::Failed);
}

TiffHandle::~TiffHandle()
{
    if (tiff_)
        TIFFClose(tiff_);
}

bool TiffHandle::Close()
{
    if (tiff_) {
        TIFFClose(tiff_);
        tiff_ = nullptr;
    }
    return !hadError_;
}

void TiffHandle::ClearError()
{
    hadError_ = false;
    lastError_.clear();
    lastErrorCode_ = 0;
}

int TiffHandle::OnError(TIFF*, void* self, const char* module, const char* format, va_list arguments)
{
    auto* handle = static_cast<TiffHandle*>(self);
    const int systemError = errno;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    handle->hadError_ = true;
    handle->lastErrorCode_ = systemError;
    handle->lastError_ = std::string(module ? module : "libtiff") + ": " + text;
    return 1; // handled: keep libtiff's process-wide handler quiet
}

int TiffHandle::OnWarning(TIFF*, void* self, const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (TellsJpegDataEndedEarly(module, text))
        static_cast<TiffHandle*>(self)->jpegDataEndedEarly_ = true;
    return 1;
}

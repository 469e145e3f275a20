#include "formats/tiff/TiffHandle.h"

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

// The notices libtiff gives of a strip's form that lose nothing: a JPEG strip's progressive
// data, and a last strip whose picture is as tall as a whole strip (it reads the rows the
// tags give it; the reader judged the strip's header before libtiff read it), and LZW data
// of the old style, which it decodes as such.
bool TellsOfFormAlone(const char* module, const char* text)
{
    const auto is = [module](const char* name) { return module && std::strcmp(module, name) == 0; };
    const auto startsWith = [text](const char* start) { return std::strncmp(text, start, std::strlen(start)) == 0; };
    if (is("JPEGPreDecode"))
        return startsWith("The JPEG strip/tile is encoded with progressive mode")
               || startsWith("JPEG strip size exceeds expected dimensions");
    return is("LZWPreDecode") && startsWith("Old-style LZW codes");
}

// The name libtiff knows the file by, which it puts into its messages: taken out of them
// again, it stands for no path.
constexpr char FileName[] = "\x1F";

// A libtiff message as "module: text", without the file's name.
std::string Words(const char* module, const char* text)
{
    std::string words = module && std::strcmp(module, FileName) != 0 ? std::string(module) + ": " + text : text;
    for (const std::string& name : {std::string(FileName) + ": ", std::string(FileName)})
        for (auto at = words.find(name); at != std::string::npos; at = words.find(name, at))
            words.erase(at, name.size());
    return words;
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
        if (failure == ImageCodecError::Kind::Corrupt)
            throw ImageCodecError(failure, LastErrorCode(),
                                  "the TIFF file's header or first directory cannot be read: the file is damaged or "
                                  "cut short",
                                  lastError_);
        throw ImageCodecError(failure, LastErrorCode(), lastError_);
    }
}

TiffHandle::TiffHandle(int descriptor)
{
    // "m": read with read(), never map the file, so that a file cut short by another
    // process gives an error instead of a bus error.
    OpenDescriptor(descriptor, FileName, "rm", ImageCodecError::Kind::Corrupt);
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

void TiffHandle::ClearWarnings()
{
    dataWarning_.clear();
    jpegDataEndedEarly_ = false;
}

int TiffHandle::OnError(TIFF*, void* self, const char* module, const char* format, va_list arguments)
{
    auto* handle = static_cast<TiffHandle*>(self);
    const int systemError = errno;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    handle->hadError_ = true;
    handle->lastErrorCode_ = systemError;
    handle->lastError_ = Words(module, text);
    return 1; // handled: keep libtiff's process-wide handler quiet
}

int TiffHandle::OnWarning(TIFF*, void* self, const char* module, const char* format, va_list arguments)
{
    auto* handle = static_cast<TiffHandle*>(self);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (!handle->dataWarning_.empty() || TellsOfFormAlone(module, text))
        return 1;
    handle->dataWarning_ = Words(module, text);
    handle->jpegDataEndedEarly_ = TellsJpegDataEndedEarly(module, text);
    return 1;
}

/*
 * Writes an RGB picture as a JPEG through libjpeg, with its metadata segments ahead of the pixels.
 * The setters only store what EncodeRows later writes, so they must be called before it. Open
 * comes first, then EncodeRows, CommitFrame to end the JPEG stream, and Commit to flush and close
 * the file. These steps share the compress object and the stdio file in State, whose Run turns
 * libjpeg's long jump into an ImageCodecError.
 */
#include "formats/jpeg/JpegEncoder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/jpeg/JpegErrorManager.h"
#include "formats/metadata/JpegMarkerCodes.h"

namespace {

using JpegMarkerCodes::LargestPayload;
// libjpeg's chunks: the rest of a marker after "ICC_PROFILE\0", the chunk's place and the
// count of chunks, a byte each.
constexpr qint64 IccChunkBytes = LargestPayload - 14;
constexpr qint64 MostIccChunks = 255;

} // namespace

struct JpegEncoder::State
{
    JpegErrorManager errors;
    jpeg_compress_struct compress;
    std::FILE* file = nullptr;
    bool created = false;

    // The compress object is uninitialised until Open has created it, so created guards its
    // destruction. The file is still set here only when Commit was not reached.
    ~State()
    {
        if (created)
            jpeg_destroy_compress(&compress);
        if (file)
            std::fclose(file);
    }

    // A libjpeg error with no system error behind it is reported as EIO, so that the exception
    // still carries a code.
    [[noreturn]] void ThrowFailure() const
    {
        throw ImageCodecError(ImageCodecError::Kind::Failed, errors.systemError != 0 ? errors.systemError : EIO,
                              errors.message);
    }

    template <class Body>
    void Run(Body&& body)
    {
        // The error handler copies errno whatever the failure was; a value left by an earlier call
        // would be told as its cause.
        errno = 0;
        if (!errors.Run(std::forward<Body>(body)))
            ThrowFailure();
    }
};

JpegEncoder::JpegEncoder() : state_(std::make_unique<State>()) {}

JpegEncoder::~JpegEncoder() = default;

void JpegEncoder::SetQuality(float quality)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(quality >= 0.0f && quality <= 1.0f))
        Refuse("JPEG quality out of range");
    quality_ = static_cast<int>(std::lround(quality * 100.0f));
}

// The setters call this before they assign, so a refused list leaves the earlier one in place. A
// payload of exactly LargestPayload bytes passes.
void JpegEncoder::RefuseLongerThanAMarker(const QList<QByteArray>& payloads, const char* what)
{
    for (const QByteArray& payload : payloads) {
        if (payload.size() > LargestPayload)
            Refuse(what);
    }
}

void JpegEncoder::SetExifBlock(const QByteArray& block)
{
    RefuseLongerThanAMarker({block}, "Exif block too long for a JPEG marker");
    exifBlock_ = block;
}

void JpegEncoder::SetXmpPayloads(const QList<QByteArray>& payloads)
{
    RefuseLongerThanAMarker(payloads, "XMP segment too long for a JPEG marker");
    xmpPayloads_ = payloads;
}

void JpegEncoder::SetPhotoshopResources(const QList<QByteArray>& payloads)
{
    RefuseLongerThanAMarker(payloads, "Photoshop resources too long for a JPEG marker");
    photoshopResources_ = payloads;
}

void JpegEncoder::SetComments(const QList<QByteArray>& comments)
{
    RefuseLongerThanAMarker(comments, "comment too long for a JPEG marker");
    comments_ = comments;
}

bool JpegEncoder::CanHoldColourProfile(const QByteArray& profile)
{
    return profile.size() <= MostIccChunks * IccChunkBytes;
}

bool JpegEncoder::CanHoldExifBlock(const QByteArray& block)
{
    return block.size() <= LargestPayload;
}

int JpegEncoder::MaximumDimension() const
{
    return static_cast<int>(JPEG_MAX_DIMENSION);
}

void JpegEncoder::Open(int descriptor)
{
    // The stdio file gets a duplicate of its own, so closing it leaves the caller's descriptor
    // open.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    state_->file = own < 0 ? nullptr : ::fdopen(own, "wb");
    if (!state_->file) {
        // Saved before close, which may change errno. The duplicate is closed by hand because a
        // failed fdopen does not take it over.
        const int error = errno;
        if (own >= 0)
            ::close(own);
        throw ImageCodecError(ImageCodecError::Kind::Failed, error, "cannot write the JPEG file");
    }
    jpeg_compress_struct& compress = state_->compress;
    // The handlers go in before the object is created, since creating it can already fail.
    compress.err = state_->errors.Install();
    std::FILE* file = state_->file;
    state_->Run([&compress, file] {
        jpeg_create_compress(&compress);
        jpeg_stdio_dest(&compress, file);
    });
    state_->created = true;
}

// The wanted format is ignored: rows must come as 8-bit RGB, which EncodeRows declares to libjpeg
// as three components.
PixelFormat JpegEncoder::SetPixelFormat(const PixelFormat&)
{
    format_ = PixelFormat::Rgb8();
    return format_;
}

void JpegEncoder::EncodeRows(const RowSource& source)
{
    if (!state_->created)
        Refuse("JPEG file not open");
    jpeg_compress_struct& compress = state_->compress;
    compress.image_width = static_cast<JDIMENSION>(width_);
    compress.image_height = static_cast<JDIMENSION>(height_);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    const int quality = quality_;
    // MaximumResolution keeps the value within the 16 bits of the JFIF field; fractions are lost,
    // 299.7 being written as 300.
    const auto densityX = static_cast<UINT16>(std::lround(resolutionX_));
    const auto densityY = static_cast<UINT16>(std::lround(resolutionY_));
    state_->Run([&compress, quality, densityX, densityY] {
        // The defaults depend on the input colour space set above and overwrite quality and
        // density, so those follow. TRUE in jpeg_set_quality holds the quantisation tables to
        // baseline's 8-bit values.
        jpeg_set_defaults(&compress);
        jpeg_set_quality(&compress, quality, TRUE);
        compress.write_JFIF_header = TRUE;
        compress.density_unit = 1; // dots per inch
        compress.X_density = densityX;
        compress.Y_density = densityY;
        // This writes the start of the file and the JFIF header. Extra markers must be written
        // between this call and the first row, which brings out the frame and scan headers.
        jpeg_start_compress(&compress, TRUE);
    });
    const auto writeMarker = [this, &compress](int marker, const QByteArray& payload) {
        const auto* bytes = reinterpret_cast<const JOCTET*>(payload.constData());
        const auto length = static_cast<unsigned int>(payload.size());
        state_->Run([&compress, marker, bytes, length] { jpeg_write_marker(&compress, marker, bytes, length); });
    };
    // In the order readers expect: Exif first, the XMP that may describe it, the profile,
    // then the Photoshop resources and the comments, which readers find wherever they are.
    if (!exifBlock_.isEmpty())
        writeMarker(JPEG_APP0 + 1, exifBlock_);
    for (const QByteArray& payload : qAsConst(xmpPayloads_))
        writeMarker(JPEG_APP0 + 1, payload);
    const QByteArray& profile = colourProfile_;
    // A profile too large for its chunks is skipped without an error; a caller that wants to tell
    // of it asks CanHoldColourProfile.
    if (!profile.isEmpty() && CanHoldColourProfile(profile)) {
        const auto* bytes = reinterpret_cast<const JOCTET*>(profile.constData());
        const auto length = static_cast<unsigned int>(profile.size());
        state_->Run([&compress, bytes, length] { jpeg_write_icc_profile(&compress, bytes, length); });
    }
    for (const QByteArray& payload : qAsConst(photoshopResources_))
        writeMarker(JPEG_APP0 + 13, payload);
    for (const QByteArray& comment : qAsConst(comments_))
        writeMarker(JPEG_COM, comment);
    for (int y = 0; y < height_; ++y) {
        // Asked for outside libjpeg's error handling: the source may throw.
        JSAMPROW row = const_cast<JSAMPROW>(source(y));
        // The cast above is needed only because libjpeg's row type is not const; it reads the row
        // and does not keep it after the call.
        state_->Run([&compress, &row] { jpeg_write_scanlines(&compress, &row, 1); });
    }
}

// Finishing codes what libjpeg still buffers and writes the end marker. It fails if fewer rows
// were written than the height declared.
void JpegEncoder::CommitFrame()
{
    if (!state_->created)
        Refuse("JPEG file not open");
    jpeg_compress_struct& compress = state_->compress;
    state_->Run([&compress] { jpeg_finish_compress(&compress); });
}

void JpegEncoder::Commit()
{
    std::FILE* file = state_->file;
    if (!file)
        Refuse("JPEG file not open");
    // Cleared before closing, so that the destructor does not close the file a second time, even
    // when this throws.
    state_->file = nullptr;
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flushError = errno;
    // fclose stands first in the condition so that it runs even after a failed flush. The flush's
    // error then takes precedence: a full disk met by fflush is told as ENOSPC, whatever fclose
    // sets afterwards.
    if (std::fclose(file) != 0 || !flushed)
        throw ImageCodecError(ImageCodecError::Kind::Failed, flushed ? errno : (flushError ? flushError : EIO),
                              "cannot complete the JPEG file");
}

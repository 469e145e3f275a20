/*
 * Writes one RGB picture after another through a libtiff handle, a row at a time. Open comes
 * first, as the writing steps share its handle; the pixel format, sizes, resolution and profile
 * must be settled before EncodeRows, which writes the tags ahead of the rows. CommitFrame then
 * closes the picture's directory and Commit the file. Failures in libtiff leave through
 * ThrowFailure with the handle's last error.
 */
#include "formats/tiff/TiffEncoder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/tiff/TiffHandle.h"

namespace {

uint16_t CompressionTag(TiffEncoder::Compression compression)
{
    switch (compression) {
    case TiffEncoder::Compression::None:
        return COMPRESSION_NONE;
    case TiffEncoder::Compression::Lzw:
        return COMPRESSION_LZW;
    case TiffEncoder::Compression::Deflate:
        return COMPRESSION_ADOBE_DEFLATE;
    }
    // Reached only by a value outside the enumerators, which is written uncompressed.
    return COMPRESSION_NONE;
}

} // namespace

TiffEncoder::TiffEncoder() = default;

TiffEncoder::~TiffEncoder() = default;

int TiffEncoder::MaximumDimension() const
{
    return INT_MAX;
}

// The resolution tags are written as float, so a larger double would not fit the cast in
// WriteTags.
double TiffEncoder::MaximumResolution() const
{
    return std::numeric_limits<float>::max();
}

// Reads the error from the handle, so it may be called only after Open has made one.
void TiffEncoder::ThrowFailure() const
{
    throw ImageCodecError(ImageCodecError::Kind::Failed, handle_->LastErrorCode(), handle_->LastError());
}

void TiffEncoder::Open(int descriptor)
{
    // The handle gets a duplicate, so the caller's descriptor remains its own to close. The
    // duplicate is not passed on to programs started with exec.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        throw ImageCodecError(ImageCodecError::Kind::Failed, errno, "cannot write the TIFF file");
    handle_ = std::make_unique<TiffHandle>(own, bigEndian_);
}

PixelFormat TiffEncoder::SetPixelFormat(const PixelFormat& wanted)
{
    // Whatever is wanted, the answer is RGB: 12 bits a sample give 16, 8 or fewer give 8. Rows
    // must then come in the format returned.
    format_ = wanted.bitsPerSample > 8 ? PixelFormat::Rgb16() : PixelFormat::Rgb8();
    return format_;
}

void TiffEncoder::WriteTags()
{
    TIFF* tiff = handle_->get();
    const uint16_t compression = CompressionTag(compression_);
    // TIFFSetField takes variable arguments, so the casts must give the types libtiff reads for
    // each tag.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width_));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height_));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(format_.bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Set before the predictor, a tag that libtiff knows only once a codec using it is chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // Differences between neighbours compress far better than raw photographic samples,
    // most of all at 16 bits; every reader undoes them.
    if (compression != COMPRESSION_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The default depends on the bytes in a row, so the width, samples and bits have to be set by
    // now.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(resolutionX_));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(resolutionY_));
    if (!colourProfile_.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(colourProfile_.size()),
                     colourProfile_.constData());
    // The results of the single calls are not looked at; this one check stands for them all.
    if (handle_->HadError())
        ThrowFailure();
}

void TiffEncoder::EncodeRows(const RowSource& source)
{
    if (!handle_)
        Refuse("TIFF file not open");
    WriteTags();
    TIFF* tiff = handle_->get();
    // The codec may work in the row it is given (predictor, byte order), so it gets a copy.
    std::vector<unsigned char> row(static_cast<size_t>(width_) * static_cast<size_t>(format_.channelCount)
                                   * static_cast<size_t>(format_.bitsPerSample / 8));
    for (int y = 0; y < height_; ++y) {
        std::memcpy(row.data(), source(y), row.size());
        errno = 0;
        if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
            ThrowFailure();
    }
}

void TiffEncoder::CommitFrame()
{
    if (!handle_)
        Refuse("TIFF file not open");
    errno = 0;
    // Writes out what is still buffered of the last strip, then the directory, so a full disk may
    // show only here.
    if (!TIFFWriteDirectory(handle_->get()) || handle_->HadError())
        ThrowFailure();
}

void TiffEncoder::Commit()
{
    if (!handle_)
        Refuse("TIFF file not open");
    errno = 0;
    // Closed explicitly so that a failure can be reported. The handle object is kept, as
    // ThrowFailure still reads its error.
    if (!handle_->Close())
        ThrowFailure();
}

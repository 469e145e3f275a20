/*
 * Reads a TIFF image through libtiff and hands its pixel rows to a sink. The constructor takes
 * size, sample format, resolution and colour profile from the tags; ReadRows relies on these
 * fields to refuse what it cannot read and to choose between the interleaved and the planar path.
 * Both paths deliver rows from top to bottom with the samples of a pixel side by side. The row
 * buffer is reused, so a sink must copy what it wants to keep.
 */
#include "platform/TiffDecoder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/ImageCodecError.h"
#include "platform/TiffHandle.h"

namespace {

constexpr double CentimetresPerInch = 2.54;

PixelFormat::Model ModelOf(int photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_RGB:
    // YCbCr counts as RGB because ReadRows has the library convert it while reading.
    case PHOTOMETRIC_YCBCR:
        return PixelFormat::Model::Rgb;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return PixelFormat::Model::Gray;
    case PHOTOMETRIC_SEPARATED:
        return PixelFormat::Model::Cmyk;
    case PHOTOMETRIC_PALETTE:
        return PixelFormat::Model::Palette;
    default:
        return PixelFormat::Model::Other;
    }
}

} // namespace

TiffDecoder::TiffDecoder(int descriptor, const QString& path)
    : handle_(std::make_unique<TiffHandle>(descriptor, path))
{
    TIFF* tiff = handle_->get();
    uint32_t width = 0;
    uint32_t height = 0;
    // Sizes are kept as int, so larger ones are refused along with missing and zero ones.
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)
        || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        ThrowCorrupt();
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);

    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 1;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planarConfiguration = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planarConfiguration);
    uint16_t photometric = 0;
    // Without the tag the sample count decides: three or more are taken as RGB, fewer as gray with
    // black at zero.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    photometric_ = photometric;
    planarConfiguration_ = planarConfiguration;
    compressionTag_ = compression;
    format_ = {ModelOf(photometric), samplesPerPixel, bitsPerSample};

    float resolutionX = 0.0f;
    float resolutionY = 0.0f;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolutionX) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolutionY)
        && resolutionX > 0.0f && resolutionY > 0.0f) {
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Brings the values to dots per inch: 118.11 per centimetre becomes about 300. Any unit
        // other than centimetres is taken as inches.
        const double perUnit = unit == RESUNIT_CENTIMETER ? CentimetresPerInch : 1.0;
        resolutionX_ = resolutionX * perUnit;
        resolutionY_ = resolutionY * perUnit;
    }

    uint32_t profileLength = 0;
    void* profile = nullptr;
    // The library owns the profile's memory, so the bytes are copied into the QByteArray.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile && profileLength > 0
        && profileLength <= INT_MAX)
        colourProfile_ = QByteArray(static_cast<const char*>(profile), static_cast<int>(profileLength));

    frameCount_ = TIFFNumberOfDirectories(tiff);
}

TiffDecoder::~TiffDecoder() = default;

// The constructor may call this too, as handle_ is set before its body runs.
void TiffDecoder::ThrowCorrupt() const
{
    throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, handle_->LastError());
}

void TiffDecoder::ReadRows(const RowSink& sink)
{
    TIFF* tiff = handle_->get();
    // A libtiff build can lack a codec; asking first reports that as unsupported instead of as a
    // corrupt file.
    if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compressionTag_)))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "TIFF compression not available");
    if (TIFFIsTiled(tiff))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "tiled TIFF images are not read");
    if (photometric_ == PHOTOMETRIC_YCBCR) {
        // Only JPEG-compressed YCbCr can be converted by the library as it reads.
        if (compressionTag_ != COMPRESSION_JPEG)
            throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "YCbCr TIFF images are not read");
        // This must come before the row buffer is sized, because the library's scanline size
        // depends on the mode.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // With a single channel both layouts are the same, so the simpler path serves.
    if (planarConfiguration_ == PLANARCONFIG_SEPARATE && format_.channelCount > 1)
        ReadPlanarRows(sink);
    else
        ReadInterleavedRows(sink);
}

void TiffDecoder::ReadInterleavedRows(const RowSink& sink)
{
    TIFF* tiff = handle_->get();
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
    // The library gives a size of 0 when it cannot work one out.
    if (row.empty())
        ThrowCorrupt();
    for (int y = 0; y < height_; ++y) {
        if (TIFFReadScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
            ThrowCorrupt();
        sink(y, row.data());
    }
}

void TiffDecoder::ReadPlanarRows(const RowSink& sink)
{
    // Samples are moved as whole bytes below, which packed sizes such as 1 or 12 bits do not
    // allow.
    if (format_.bitsPerSample != 8 && format_.bitsPerSample != 16)
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "unsupported planar TIFF sample size");
    TIFF* tiff = handle_->get();
    const size_t sampleBytes = static_cast<size_t>(format_.bitsPerSample / 8);
    const size_t channels = static_cast<size_t>(format_.channelCount);
    const size_t width = static_cast<size_t>(width_);
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The tag's default is the largest 32-bit number, meaning one strip for the whole image.
    // Capping it at the height bounds the buffer, and the minimum of 1 avoids a division by zero.
    rowsPerStrip = std::min<uint32_t>(std::max<uint32_t>(rowsPerStrip, 1), static_cast<uint32_t>(height_));
    // Rounds up: 100 rows in strips of 32 give (100 + 31) / 32 = 4 strips, the last with 4 rows.
    const uint32_t stripsPerPlane = (static_cast<uint32_t>(height_) + rowsPerStrip - 1) / rowsPerStrip;
    const size_t planeRowBytes = width * sampleBytes;

    // Whole strips of every plane at once: compressed strips cannot be entered in the middle.
    std::vector<unsigned char> planes(channels * rowsPerStrip * planeRowBytes);
    std::vector<unsigned char> row(width * channels * sampleBytes);
    for (uint32_t strip = 0; strip < stripsPerPlane; ++strip) {
        const uint32_t firstRow = strip * rowsPerStrip;
        const uint32_t rows = std::min(rowsPerStrip, static_cast<uint32_t>(height_) - firstRow);
        const tmsize_t wanted = static_cast<tmsize_t>(rows * planeRowBytes);
        for (size_t channel = 0; channel < channels; ++channel) {
            // Planes lie a full strip apart even when the last strip is shorter; the source
            // position below counts on the same spacing.
            unsigned char* plane = &planes[channel * rowsPerStrip * planeRowBytes];
            // All strips of one plane come before those of the next: with 4 strips per plane,
            // strip 1 of channel 2 is number 9.
            const uint32_t stripIndex = static_cast<uint32_t>(channel) * stripsPerPlane + strip;
            // Fewer bytes than wanted would leave the previous strip's rows in the buffer, so a
            // short strip counts as corrupt.
            if (TIFFReadEncodedStrip(tiff, stripIndex, plane, wanted) < wanted)
                ThrowCorrupt();
        }
        for (uint32_t r = 0; r < rows; ++r) {
            for (size_t channel = 0; channel < channels; ++channel) {
                const unsigned char* source = &planes[(channel * rowsPerStrip + r) * planeRowBytes];
                for (size_t x = 0; x < width; ++x)
                    std::memcpy(&row[(x * channels + channel) * sampleBytes], &source[x * sampleBytes], sampleBytes);
            }
            sink(static_cast<int>(firstRow + r), row.data());
        }
    }
}

#include "formats/tiff/TiffDecoder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/JpegMarkerCodes.h"
#include "formats/tiff/TiffDirectoryScan.h"
#include "formats/tiff/TiffHandle.h"
#include "formats/tiff/TiffMetadata.h"
#include "formats/xmp/XmpBounds.h"

namespace {

constexpr double CentimetresPerInch = 2.54;

PixelFormat::Model ModelOf(int photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_RGB:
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

// The most bytes one stored byte can decode to, by compression, with room to spare:
// PackBits repeats a byte 128 times for two; an LZW code of at least 9 bits stands for at
// most one string of its 5120-entry table; Deflate's longest match costs at least two
// bits per 258 bytes; a JPEG block of 64 samples (two bytes each at most, subsampled
// chroma included) costs at least one bit. Other codecs get a bound no photograph comes
// near.
std::uint64_t MostBytesPerStoredByte(int compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 5120;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return 8 * 64 * 2 * 2;
    default:
        return 65536;
    }
}

// The file's directories as the scan reads them before libtiff does; the descriptor is
// closed when the scan refuses the file.
TiffDirectoryScan ScanOrClose(int descriptor, const std::atomic<bool>* cancel)
{
    try {
        return TiffDirectoryScan::Read(descriptor, cancel);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
}

// What the JPEG data of a strip begins with: its frame's marker and components and the
// components of its first scan (0 for what is not found among its first segments).
struct StripJpegFrame
{
    unsigned char marker = 0;
    int components = 0;
    int firstScanComponents = 0;

    // libjpeg holds the coefficients of the whole strip until its last scan: progressive
    // data, or a first scan that leaves components for later ones.
    bool HeldWhole() const
    {
        return JpegMarkerCodes::IsProgressiveFrame(marker) || (marker != 0 && firstScanComponents < components);
    }
};

// The frame and first scan of the JPEG data of a strip at offset, read as libjpeg reads a
// strip's data: from its start marker through the tables and its frame header to the
// header of its first scan.
StripJpegFrame ReadStripJpegFrame(int descriptor, std::uint64_t offset, std::uint64_t count)
{
    // A strip's tables come before its frame: a few, unless the file's own tag holds them.
    constexpr int MostSegmentsBeforeTheScan = 64;
    StripJpegFrame read;
    unsigned char start[2] = {};
    if (count < 4 || ::pread(descriptor, start, 2, static_cast<off_t>(offset)) != 2
        || start[0] != JpegMarkerCodes::MarkerStart || start[1] != JpegMarkerCodes::StartOfImage)
        return read;
    std::uint64_t at = 2;
    for (int segment = 0; segment < MostSegmentsBeforeTheScan && at + 4 <= count; ++segment) {
        // The marker, the length and the first bytes of the segment, as far as the count of
        // components of a frame (its ninth byte after the marker) or of a scan (its fifth).
        unsigned char head[10] = {};
        if (::pread(descriptor, head, 4, static_cast<off_t>(offset + at)) != 4
            || head[0] != JpegMarkerCodes::MarkerStart)
            return read;
        const bool frame = head[1] >= 0xC0 && head[1] <= 0xCF && head[1] != 0xC4 && head[1] != 0xC8 && head[1] != 0xCC;
        if (frame || head[1] == JpegMarkerCodes::StartOfScan) {
            if (at + sizeof head > count
                || ::pread(descriptor, head, sizeof head, static_cast<off_t>(offset + at)) != sizeof head)
                return read;
            if (!frame) {
                read.firstScanComponents = read.marker != 0 ? head[4] : 0;
                return read;
            }
            read.marker = head[1];
            read.components = head[9];
        }
        // A segment's length, most significant byte first, counts itself but not the marker.
        at += 2 + static_cast<std::uint64_t>(ByteOrder::Reader(head, 4, true).Short(2));
    }
    return read;
}

std::string CorruptStrip(std::uint32_t strip)
{
    return "strip " + std::to_string(strip) + " lies outside the file's data";
}

// libjpeg makes up the rest of a strip whose JPEG data ends early, and libtiff only warns.
void ThrowIfJpegDataEndedEarly(const TiffHandle& handle, std::uint32_t strip)
{
    if (handle.JpegDataEndedEarly())
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "the JPEG data of strip " + std::to_string(strip) + " ends early");
}

} // namespace

TiffDecoder::TiffDecoder(int descriptor, const QString& path, const std::atomic<bool>* cancel)
    : scan_(ScanOrClose(descriptor, cancel)), handle_(std::make_unique<TiffHandle>(descriptor, path))
{
    TIFF* tiff = handle_->get();
    uint32_t width = 0;
    uint32_t height = 0;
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
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    photometric_ = photometric;
    planarConfiguration_ = planarConfiguration;
    compressionTag_ = compression;
    uint16_t orientation = 0;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation))
        orientationTag_ = orientation;
    format_ = {ModelOf(photometric), samplesPerPixel, bitsPerSample};

    float resolutionX = 0.0f;
    float resolutionY = 0.0f;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolutionX) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolutionY)
        && resolutionX > 0.0f && resolutionY > 0.0f) {
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double perUnit = unit == RESUNIT_CENTIMETER ? CentimetresPerInch : 1.0;
        resolutionX_ = resolutionX * perUnit;
        resolutionY_ = resolutionY * perUnit;
    }

    uint32_t profileLength = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile && profileLength > 0
        && profileLength <= INT_MAX)
        colourProfile_ = QByteArray(static_cast<const char*>(profile), static_cast<int>(profileLength));

    // libtiff read the first directory; the scan counted those after it, libtiff's own count
    // walks the whole chain.
    frameCount_ = std::max(scan_.directories, 1);
    TiffMetadata metadata = TiffMetadata::Read(descriptor, scan_);
    exifBlock_ = metadata.exifBlock;
    iptc_ = metadata.iptc;
    photoshopResources_ = metadata.photoshopResources;
    metadataLeftOut_ = metadata.leftOut;
    // What is not read at all is refused from the header, before the caller makes room for
    // the pixels the file declares.
    RefuseLayoutsNotRead();
    CheckStripsAgainstFile();
    RefuseTooManyPixels();
}

TiffDecoder::~TiffDecoder() = default;

void TiffDecoder::ThrowCorrupt() const
{
    throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, handle_->LastError());
}

void TiffDecoder::CheckStripsAgainstFile()
{
    TIFF* tiff = handle_->get();
    struct stat status;
    if (::fstat(TIFFFileno(tiff), &status) != 0)
        ThrowCorrupt();
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    // The header: byte order, version and the first directory's offset (8 bytes, 16 in
    // BigTIFF). Strips at offset 0 would decode the header itself as pixels.
    const std::uint64_t headerSize = TIFFIsBigTIFF(tiff) ? 16 : 8;
    const std::uint32_t strips = TIFFNumberOfStrips(tiff);
    if (strips == 0)
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, "the image has no strips");
    // The first strip that holds too few bytes for its rows, told after the whole picture's
    // data is judged (strips when none).
    std::uint32_t shortStrip = strips;
    for (std::uint32_t strip = 0; strip < strips; ++strip) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, strip);
        const std::uint64_t count = TIFFGetStrileByteCount(tiff, strip);
        if (offset < headerSize || count == 0 || offset > fileSize || count > fileSize - offset)
            throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, CorruptStrip(strip));
        // libtiff reads an uncompressed strip of a plane at the size its rows need, whatever
        // the file says it holds.
        if (compressionTag_ == COMPRESSION_NONE && count < TIFFVStripSize64(tiff, StripRows(strip))
            && shortStrip == strips)
            shortStrip = strip;
        // libtiff hands each strip to libjpeg as it is, past the JPEG reader that judges what
        // arithmetic-coded data costs (many times what Huffman-coded data does); no camera or
        // editor codes a TIFF's strips so.
        const StripJpegFrame frame = compressionTag_ == COMPRESSION_JPEG
                                         ? ReadStripJpegFrame(TIFFFileno(tiff), offset, count)
                                         : StripJpegFrame();
        if (JpegMarkerCodes::IsArithmeticFrame(frame.marker))
            throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP,
                                  "the TIFF's pixels are stored as arithmetic-coded JPEG data, which is not read "
                                  "inside a TIFF");
        jpegStripsHeldWhole_ = jpegStripsHeldWhole_ || frame.HeldWhole();
    }
    // Strips may share their data, so the bound is the file's size, not their sum.
    const std::uint64_t planes =
        planarConfiguration_ == PLANARCONFIG_SEPARATE ? static_cast<std::uint64_t>(format_.channelCount) : 1;
    const std::uint64_t rowBytes = TIFFScanlineSize64(tiff);
    const std::uint64_t ratio = MostBytesPerStoredByte(compressionTag_);
    const std::uint64_t mostBytes = fileSize > UINT64_MAX / ratio ? UINT64_MAX : fileSize * ratio;
    const std::uint64_t rows = static_cast<std::uint64_t>(height_) * planes;
    if (rowBytes == 0 || rowBytes > mostBytes / rows)
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "the file holds too little data for the " + std::to_string(width_) + " x "
                                  + std::to_string(height_) + " pixels it declares");
    if (shortStrip != strips)
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "strip " + std::to_string(shortStrip) + " holds fewer bytes than its rows need");
}

void TiffDecoder::RefuseLayoutsNotRead() const
{
    TIFF* tiff = handle_->get();
    if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compressionTag_)))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "TIFF compression not available");
    if (TIFFIsTiled(tiff))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "tiled TIFF images are not read");
    // Only JPEG-compressed YCbCr can be converted by the library as it reads.
    if (photometric_ == PHOTOMETRIC_YCBCR && compressionTag_ != COMPRESSION_JPEG)
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "YCbCr TIFF images are not read");
    // It converts only what one JPEG stream holds: in planes, each is a grey picture of
    // brightness or a colour difference, which would be taken for red, green and blue.
    if (photometric_ == PHOTOMETRIC_YCBCR && planarConfiguration_ == PLANARCONFIG_SEPARATE)
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP,
                              "YCbCr TIFF images stored in planes are not read");
}

void TiffDecoder::ReadRows(const RowSink& sink)
{
    TIFF* tiff = handle_->get();
    if (photometric_ == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (ReadsPlanes())
        ReadPlanarRows(sink);
    else
        ReadInterleavedRows(sink);
}

void TiffDecoder::ReadInterleavedRows(const RowSink& sink)
{
    TIFF* tiff = handle_->get();
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
    if (row.empty())
        ThrowCorrupt();
    for (int y = 0; y < height_; ++y) {
        ThrowIfCancelled();
        if (TIFFReadScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
            ThrowCorrupt();
        ThrowIfJpegDataEndedEarly(*handle_, TIFFComputeStrip(tiff, static_cast<uint32_t>(y), 0));
        sink(y, row.data());
        ReportRowsComplete(y + 1);
    }
}

bool TiffDecoder::ReadsPlanes() const
{
    return planarConfiguration_ == PLANARCONFIG_SEPARATE && format_.channelCount > 1;
}

std::uint32_t TiffDecoder::RowsPerStrip() const
{
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(handle_->get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    return std::min<uint32_t>(std::max<uint32_t>(rowsPerStrip, 1), static_cast<uint32_t>(height_));
}

std::uint32_t TiffDecoder::StripsPerPlane() const
{
    return (static_cast<uint32_t>(height_) + RowsPerStrip() - 1) / RowsPerStrip();
}

std::uint32_t TiffDecoder::StripRows(std::uint32_t strip) const
{
    const uint32_t rowsPerStrip = RowsPerStrip();
    return std::min(rowsPerStrip, static_cast<uint32_t>(height_) - strip % StripsPerPlane() * rowsPerStrip);
}

std::uint64_t TiffDecoder::WholePictureBytes() const
{
    const auto channels = static_cast<std::uint64_t>(format_.channelCount);
    const auto width = static_cast<std::uint64_t>(width_);
    const std::uint64_t rows = RowsPerStrip();
    const auto sampleBytes = static_cast<std::uint64_t>(format_.bitsPerSample / 8);
    const std::uint64_t planes = ReadsPlanes() ? channels * rows * width * sampleBytes : 0;
    if (!jpegStripsHeldWhole_)
        return planes;
    // Two bytes a sample, every channel at full size, in whole groups of 16 x 16 pixels:
    // as much as libjpeg's blocks take with any sampling.
    const auto groups = [](std::uint64_t pixels) { return (pixels + 15) / 16 * 16; };
    return planes + channels * groups(width) * groups(rows) * 2;
}

void TiffDecoder::ReadPlanarRows(const RowSink& sink)
{
    if (format_.bitsPerSample != 8 && format_.bitsPerSample != 16)
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "unsupported planar TIFF sample size");
    TIFF* tiff = handle_->get();
    const size_t sampleBytes = static_cast<size_t>(format_.bitsPerSample / 8);
    const size_t channels = static_cast<size_t>(format_.channelCount);
    const size_t width = static_cast<size_t>(width_);
    const uint32_t rowsPerStrip = RowsPerStrip();
    const uint32_t stripsPerPlane = StripsPerPlane();
    const size_t planeRowBytes = width * sampleBytes;

    // Whole strips of every plane at once: compressed strips cannot be entered in the middle.
    std::vector<unsigned char> planes(channels * rowsPerStrip * planeRowBytes);
    std::vector<unsigned char> row(width * channels * sampleBytes);
    for (uint32_t strip = 0; strip < stripsPerPlane; ++strip) {
        const uint32_t firstRow = strip * rowsPerStrip;
        const uint32_t rows = std::min(rowsPerStrip, static_cast<uint32_t>(height_) - firstRow);
        const tmsize_t wanted = static_cast<tmsize_t>(rows * planeRowBytes);
        for (size_t channel = 0; channel < channels; ++channel) {
            unsigned char* plane = &planes[channel * rowsPerStrip * planeRowBytes];
            const uint32_t stripIndex = static_cast<uint32_t>(channel) * stripsPerPlane + strip;
            if (TIFFReadEncodedStrip(tiff, stripIndex, plane, wanted) < wanted)
                ThrowCorrupt();
            ThrowIfJpegDataEndedEarly(*handle_, stripIndex);
        }
        for (uint32_t r = 0; r < rows; ++r) {
            ThrowIfCancelled();
            for (size_t channel = 0; channel < channels; ++channel) {
                const unsigned char* source = &planes[(channel * rowsPerStrip + r) * planeRowBytes];
                for (size_t x = 0; x < width; ++x)
                    std::memcpy(&row[(x * channels + channel) * sampleBytes], &source[x * sampleBytes], sampleBytes);
            }
            sink(static_cast<int>(firstRow + r), row.data());
            ReportRowsComplete(static_cast<int>(firstRow + r) + 1);
        }
    }
}

QByteArray TiffDecoder::XmpText() const
{
    uint32_t length = 0;
    const char* packet = nullptr;
    if (!TIFFGetField(handle_->get(), TIFFTAG_XMLPACKET, &length, &packet) || !packet)
        return QByteArray();
    // A byte past the bound is enough for the bound to refuse the packet.
    return QByteArray(packet, int(std::min<uint32_t>(length, uint32_t(XmpBounds::MostBytes) + 1)));
}

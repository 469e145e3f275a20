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

[[noreturn]] void ThrowCorrupt(const std::string& why, const std::string& detail = std::string())
{
    throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, why, detail);
}

} // namespace

TiffDecoder::TiffDecoder(int descriptor, const std::atomic<bool>* cancel)
    : scan_(ScanOrClose(descriptor, cancel)), handle_(std::make_unique<TiffHandle>(descriptor))
{
    TIFF* tiff = handle_->get();
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)
        || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        ThrowCorrupt("the TIFF file gives its picture no size", handle_->LastError());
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
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    layout_ = TiffStripLayout(height, rowsPerStrip, ReadsPlanes() ? samplesPerPixel : 1, photometric);
    // What is not read at all is refused from the header, before the caller makes room for
    // the pixels the file declares.
    RefuseLayoutsNotRead();
    CheckStripsAgainstFile();
    RefuseTooManyPixels();
    JudgeJpegStrips(cancel);
}

TiffDecoder::~TiffDecoder() = default;

void TiffDecoder::JudgeJpegStrips(const std::atomic<bool>* cancel)
{
    if (compressionTag_ != COMPRESSION_JPEG)
        return;
    TIFF* tiff = handle_->get();
    TiffJpegStrips::Expected expected;
    expected.width = static_cast<std::uint32_t>(width_);
    expected.components = planarConfiguration_ == PLANARCONFIG_SEPARATE ? 1 : format_.channelCount;
    expected.precision = format_.bitsPerSample;
    jpegStrips_ = TiffJpegStrips(layout_, expected);
    jpegStrips_.JudgeAll(tiff, TIFFFileno(tiff), cancel);
    // The reader holds what it hands libtiff of a strip instead.
    storedStripBytes_ = jpegStrips_.MostStripBytes();
    if (jpegStrips_.Unrefined())
        pictureNotes_.append(QString::fromLatin1(JpegStreamScan::UnrefinedNote()));
}

void TiffDecoder::CheckStripsAgainstFile()
{
    TIFF* tiff = handle_->get();
    struct stat status;
    if (::fstat(TIFFFileno(tiff), &status) != 0)
        throw ImageCodecError(ImageCodecError::Kind::CannotOpen, errno, "the TIFF file cannot be read");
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
            ThrowCorrupt(layout_.Name(strip) + " lies outside the file's data");
        // libtiff holds a strip's stored bytes while it decodes them.
        storedStripBytes_ =
            std::max(storedStripBytes_, TiffStripLayout::BytesLibtiffReads(count, TIFFStripSize64(tiff)));
        // libtiff reads an uncompressed strip of a plane at the size its rows need, whatever
        // the file says it holds.
        if (compressionTag_ == COMPRESSION_NONE && count < TIFFVStripSize64(tiff, layout_.Rows(strip))
            && shortStrip == strips)
            shortStrip = strip;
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
        ThrowCorrupt(layout_.Name(shortStrip) + " holds fewer bytes than its rows need");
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
    // libtiff inflates a whole strip asked for at once with its faster inflater, which
    // leaves the strip unwritten, and says nothing, where the data holds more rows than the
    // strip (as some writers give the last strip of a plane): the rows of the strip before
    // would be read in its place. zlib's inflater fills the rows asked for from the start of
    // the data, or fails.
    if (compressionTag_ == COMPRESSION_ADOBE_DEFLATE || compressionTag_ == COMPRESSION_DEFLATE)
        TIFFSetField(tiff, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
    // What libtiff warned of while it read the directory is no strip's data.
    handle_->ClearWarnings();
    if (ReadsWholeStrips())
        ReadWholeStrips(sink);
    else
        ReadInterleavedRows(sink);
}

void TiffDecoder::ThrowIfStripFailed(std::uint32_t strip, bool decoded) const
{
    const std::string name = layout_.Name(strip);
    if (handle_->JpegDataEndedEarly())
        ThrowCorrupt("the JPEG data of " + name + " ends early", handle_->DataWarning());
    if (!handle_->DataWarning().empty())
        ThrowCorrupt(name + " is damaged", handle_->DataWarning());
    if (!decoded)
        ThrowCorrupt(name + " is damaged", handle_->LastError());
}

void TiffDecoder::ReadInterleavedRows(const RowSink& sink)
{
    TIFF* tiff = handle_->get();
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
    if (row.empty())
        ThrowCorrupt("the TIFF file's rows hold no samples", handle_->LastError());
    for (int y = 0; y < height_; ++y) {
        ThrowIfCancelled();
        const bool decoded = TIFFReadScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) >= 0;
        ThrowIfStripFailed(TIFFComputeStrip(tiff, static_cast<uint32_t>(y), 0), decoded);
        sink(y, row.data());
        ReportRowsComplete(y + 1);
    }
}

bool TiffDecoder::ReadsPlanes() const
{
    return planarConfiguration_ == PLANARCONFIG_SEPARATE && format_.channelCount > 1;
}

bool TiffDecoder::ReadsWholeStrips() const
{
    // libtiff decodes a JPEG strip it is handed whole, from the bytes judged.
    return ReadsPlanes() || compressionTag_ == COMPRESSION_JPEG;
}

std::uint64_t TiffDecoder::WholePictureBytes() const
{
    const auto channels = static_cast<std::uint64_t>(format_.channelCount);
    const auto width = static_cast<std::uint64_t>(width_);
    const std::uint64_t rows = layout_.RowsPerStrip();
    const auto sampleBytes = static_cast<std::uint64_t>(std::max(format_.bitsPerSample / 8, 1));
    const std::uint64_t strips = (ReadsWholeStrips() ? channels * rows * width * sampleBytes : 0) + storedStripBytes_;
    if (!jpegStrips_.HeldWhole())
        return strips;
    // Two bytes a sample, every channel at full size, in whole groups of 16 x 16 pixels:
    // as much as libjpeg's blocks take with any sampling.
    const auto groups = [](std::uint64_t pixels) { return (pixels + 15) / 16 * 16; };
    return strips + channels * groups(width) * groups(rows) * 2;
}

void TiffDecoder::DecodeStrip(std::uint32_t strip, unsigned char* into, std::uint64_t bytes)
{
    TIFF* tiff = handle_->get();
    const auto wanted = static_cast<tmsize_t>(bytes);
    bool decoded = false;
    if (compressionTag_ == COMPRESSION_JPEG) {
        std::vector<unsigned char>& data = jpegStrips_.ReadJudged(tiff, TIFFFileno(tiff), strip, cancel_);
        decoded = TIFFReadFromUserBuffer(tiff, strip, data.data(), static_cast<tmsize_t>(data.size()), into, wanted)
                  == 1;
    } else
        decoded = TIFFReadEncodedStrip(tiff, strip, into, wanted) >= wanted;
    ThrowIfStripFailed(strip, decoded);
}

void TiffDecoder::ReadWholeStrips(const RowSink& sink)
{
    if (ReadsPlanes() && format_.bitsPerSample != 8 && format_.bitsPerSample != 16)
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP, "unsupported planar TIFF sample size");
    TIFF* tiff = handle_->get();
    const size_t planes = layout_.Planes();
    const size_t sampleBytes = static_cast<size_t>(format_.bitsPerSample / 8);
    const size_t width = static_cast<size_t>(width_);
    const uint32_t rowsPerStrip = layout_.RowsPerStrip();
    // A row of one plane's samples; of every sample where there is one plane.
    const auto planeRowBytes = static_cast<size_t>(TIFFScanlineSize64(tiff));
    if (planeRowBytes == 0)
        ThrowCorrupt("the TIFF file's rows hold no samples", handle_->LastError());

    // Whole strips of every plane at once: compressed strips cannot be entered in the middle.
    std::vector<unsigned char> strips(planes * rowsPerStrip * planeRowBytes);
    std::vector<unsigned char> row(planes > 1 ? width * planes * sampleBytes : 0);
    for (uint32_t strip = 0; strip < layout_.StripsPerPlane(); ++strip) {
        ThrowIfCancelled();
        const uint32_t firstRow = layout_.FirstRow(strip);
        const uint32_t rows = layout_.Rows(strip);
        for (size_t plane = 0; plane < planes; ++plane)
            DecodeStrip(static_cast<uint32_t>(plane) * layout_.StripsPerPlane() + strip,
                        &strips[plane * rowsPerStrip * planeRowBytes], rows * planeRowBytes);
        for (uint32_t r = 0; r < rows; ++r) {
            ThrowIfCancelled();
            const unsigned char* delivered = &strips[r * planeRowBytes];
            if (planes > 1) {
                for (size_t plane = 0; plane < planes; ++plane) {
                    const unsigned char* source = &strips[(plane * rowsPerStrip + r) * planeRowBytes];
                    for (size_t x = 0; x < width; ++x)
                        std::memcpy(&row[(x * planes + plane) * sampleBytes], &source[x * sampleBytes], sampleBytes);
                }
                delivered = row.data();
            }
            sink(static_cast<int>(firstRow + r), delivered);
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

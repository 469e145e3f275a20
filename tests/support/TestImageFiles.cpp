/*
 * Writes JPEG and TIFF files whose pixels a test can compute again from their position, and
 * patches, damages or reads back such files as plain bytes. The writers drive libjpeg and libtiff
 * from a struct of options. The byte tools find their place by one walk over JPEG markers,
 * ForEachJpegMarker, or one lookup in a TIFF directory, TiffEntryOf, and those that change
 * something return a patched copy. Orientation is stored through XmpFile, while
 * ReadTestNativeOrientation reads it from the Exif or TIFF bytes without that class. The functions
 * share no state but the files on disk.
 */
#include "support/TestImageFiles.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <tiffio.h>
#include <vector>

#include "formats/xmp/XmpFile.h"
#include "formats/xmp/XmpPacket.h"
#include "support/JpegFileWriter.h"

// Scrambles position and channel into a repeatable value, so a test can compute again what
// WriteTestTiff stored. The products wrap around, as unsigned arithmetic may.
unsigned TestSample(int x, int y, int channel, unsigned maximum)
{
    const unsigned mixed = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u
                           ^ static_cast<unsigned>(channel + 1) * 2246822519u;
    // For 32-bit samples maximum + 1 would wrap to 0 and the remainder would divide by zero, so
    // the value is taken whole.
    return maximum == 0xFFFFFFFFu ? mixed >> 7 : (mixed >> 7) % (maximum + 1);
}

// Four flat quadrants, which lossy coding leaves nearly unchanged away from their borders. In a 64
// x 48 picture (40, 10) is right of 32 and above 24, so its corner is 1, green.
unsigned TestJpegSample(int x, int y, int channel, int width, int height)
{
    static const unsigned char corners[4][4] = {
        {220, 40, 30, 10}, // top left: red
        {30, 200, 60, 90}, // top right: green
        {40, 50, 210, 160}, // bottom left: blue
        {128, 128, 128, 240}, // bottom right: grey
    };
    const int corner = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
    return corners[corner][channel];
}

// True within three pixels of a line between quadrants, where lossy coding blends the colours; the
// outer border does not count. For a width of 64 these are columns 29 to 34: column 29 gives 59 -
// 64 = -5, column 28 gives -7.
bool NearTestJpegEdge(int x, int y, int width, int height)
{
    return std::abs(2 * x + 1 - width) < 6 || std::abs(2 * y + 1 - height) < 6;
}

namespace {

// libjpeg refuses a successive approximation deeper than this for 8-bit samples.
constexpr int DeepestApproximation = 10;

// Sends the same coefficients in refinements + 1 scans, first without their lowest bits and then
// one bit more a scan. With 2 refinements the pairs (Ah, Al) are (0, 2), (2, 1) and (1, 0).
void AddApproximationScans(std::vector<jpeg_scan_info>& scans, jpeg_scan_info first, int refinements)
{
    first.Ah = 0;
    first.Al = refinements;
    scans.push_back(first);
    for (int bit = refinements; bit > 0; --bit) {
        first.Ah = bit;
        first.Al = bit - 1;
        scans.push_back(first);
    }
}

// A complete progressive script of exactly count scans: one DC scan of all components and
// the AC coefficients of each component first split into bands of their own, then each
// band and the DC sent bit by bit, as far as the count asks.
std::vector<jpeg_scan_info> ScanScript(int count, int components)
{
    // The DC scan, 63 bands a component at 11 scans each, and 10 refinements of the DC: 2,090 for
    // three components. This bound also keeps what is left for the DC below within 10.
    const int most = 1 + components * 63 * (1 + DeepestApproximation) + DeepestApproximation;
    if (count < 1 + components || count > most)
        throw std::invalid_argument("no progressive script has that many scans");
    // The scans beyond the fewest possible. They go into bands first, then into AC refinements,
    // and the rest into the DC. For 70 scans of three components extra is 66: the bands become 63,
    // 5 and 1, and with the DC scan that makes 70.
    int extra = count - 1 - components;
    std::vector<int> bands(static_cast<size_t>(components));
    for (int& split : bands) {
        split = 1 + std::min(62, extra);
        extra -= split - 1;
    }
    std::vector<std::vector<int>> refinements;
    for (const int split : bands)
        refinements.emplace_back(static_cast<size_t>(split), 0);
    for (std::vector<int>& component : refinements)
        for (int& bits : component) {
            bits = std::min(DeepestApproximation, extra);
            extra -= bits;
        }
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info scan{};
    scan.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        scan.component_index[c] = c;
    // The DC must come before any AC scan of the same component. Ss and Se are still 0 here, and
    // only a DC scan may hold several components.
    AddApproximationScans(scans, scan, extra);
    scan.comps_in_scan = 1;
    for (int c = 0; c < components; ++c) {
        scan.component_index[0] = c;
        const int split = bands[static_cast<size_t>(c)];
        for (int band = 0; band < split; ++band) {
            scan.Ss = band + 1;
            // The last band takes the rest: a split of 5 gives 1, 2, 3, 4 and 5 to 63.
            scan.Se = band + 1 < split ? band + 1 : 63;
            AddApproximationScans(scans, scan, refinements[static_cast<size_t>(c)][static_cast<size_t>(band)]);
        }
    }
    return scans;
}

// The order matters: jpeg_set_defaults needs the colour space and resets the other fields, so the
// remaining options are applied after it.
void SetUpCompress(jpeg_compress_struct& compress, const TestJpegOptions& options)
{
    compress.image_width = static_cast<JDIMENSION>(options.width);
    compress.image_height = static_cast<JDIMENSION>(options.height);
    compress.input_components = options.components;
    compress.in_color_space = options.components == 1 ? JCS_GRAYSCALE : options.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, options.quality, TRUE);
    compress.write_JFIF_header = options.jfifHeader ? TRUE : FALSE;
    compress.arith_code = options.arithmetic ? TRUE : FALSE;
    compress.restart_interval = static_cast<unsigned>(options.restartInterval);
    if (options.progressive)
        jpeg_simple_progression(&compress);
    // Equal factors keep every component at full resolution, where the defaults would halve the
    // colour of an RGB picture both ways.
    if (options.fullSizeColour)
        for (int c = 0; c < options.components; ++c)
            compress.comp_info[c].h_samp_factor = compress.comp_info[c].v_samp_factor = 1;
}

void EncodeJpeg(const QString& path, const TestJpegOptions& options, const std::vector<unsigned char>& pixels)
{
    // Made outside the lambda because libjpeg keeps only a pointer to the script, which must
    // outlive the compression. A scanCount wins over scanPerComponent.
    std::vector<jpeg_scan_info> script =
        options.scanCount > 0 ? ScanScript(options.scanCount, options.components) : std::vector<jpeg_scan_info>();
    const bool onePerComponent = script.empty() && options.scanPerComponent;
    for (int c = 0; onePerComponent && c < options.components; ++c) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.component_index[0] = c;
        scan.Se = DCTSIZE2 - 1;
        script.push_back(scan);
    }
    WriteJpegFile(QFile::encodeName(path).toStdString(), [&](jpeg_compress_struct& compress) {
        SetUpCompress(compress, options);
        // After SetUpCompress, whose calls would replace the script.
        if (!script.empty()) {
            compress.scan_info = script.data();
            compress.num_scans = static_cast<int>(script.size());
        }
        jpeg_start_compress(&compress, TRUE);
        if (!options.exif.isEmpty())
            jpeg_write_marker(&compress, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(options.exif.constData()),
                              static_cast<unsigned>(options.exif.size()));
        if (!options.colourProfile.isEmpty())
            jpeg_write_icc_profile(&compress, reinterpret_cast<const JOCTET*>(options.colourProfile.constData()),
                                   static_cast<unsigned>(options.colourProfile.size()));
        const size_t rowLength = static_cast<size_t>(options.width) * options.components;
        for (int y = 0; y < options.height; ++y) {
            JSAMPROW row = const_cast<JSAMPROW>(&pixels[rowLength * y]);
            jpeg_write_scanlines(&compress, &row, 1);
        }
    });
}

} // namespace

// A flatSample of 0 or more fills every channel with that value; a negative one asks for the
// quadrants.
void WriteTestJpeg(const QString& path, const TestJpegOptions& options)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(options.width) * options.height * options.components);
    for (int y = 0; y < options.height; ++y)
        for (int x = 0; x < options.width; ++x)
            for (int c = 0; c < options.components; ++c)
                pixels[(static_cast<size_t>(y) * options.width + x) * options.components + c] =
                    static_cast<unsigned char>(options.flatSample >= 0
                                                   ? options.flatSample
                                                   : TestJpegSample(x, y, c, options.width, options.height));
    EncodeJpeg(path, options, pixels);
}

void WriteDenseArithmeticJpeg(const QString& path, const TestJpegOptions& options)
{
    // Every AC coefficient the largest the arithmetic decoder takes, the DC none.
    constexpr JCOEF Largest = 16384;
    // A copy, so that arithmetic coding is on whatever the caller chose. Of the options only those
    // SetUpCompress reads count here, as no pixels, Exif block or profile are passed on.
    TestJpegOptions arithmetic = options;
    arithmetic.arithmetic = true;
    WriteJpegFile(QFile::encodeName(path).toStdString(), [&arithmetic](jpeg_compress_struct& compress) {
        SetUpCompress(compress, arithmetic);
        WriteEveryBlock(compress, [](int k) { return k == 0 ? JCOEF(0) : Largest; });
    });
}

void WriteTestTiff(const QString& path, const TestTiffOptions& options)
{
    // With "b" libtiff writes big-endian, without it in the machine's order. The samples are
    // handed over in machine order either way, and libtiff swaps them.
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), options.bigEndian ? "wb" : "w");
    if (!tiff)
        throw std::runtime_error("cannot create test TIFF");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(options.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(options.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(options.samplesPerPixel));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(options.bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(options.photometric));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, static_cast<uint16_t>(options.compression));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, options.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(options.rowsPerStrip));
    if (options.samplesPerPixel == 4 && options.photometric == PHOTOMETRIC_RGB) {
        const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    if (options.ycbcrSubsampling > 0)
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, static_cast<uint16_t>(options.ycbcrSubsampling),
                     static_cast<uint16_t>(options.ycbcrSubsampling));
    // The codec then takes RGB rows and does the conversion and subsampling itself. The tag
    // belongs to the codec, so the compression must be set before it.
    if (options.photometric == PHOTOMETRIC_YCBCR && options.compression == COMPRESSION_JPEG && !options.planar)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (options.resolution > 0.0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(options.resolution));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(options.resolution));
    }
    if (!options.colourProfile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(options.colourProfile.size()),
                     options.colourProfile.constData());
    if (!options.xmp.isEmpty())
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(options.xmp.size()), options.xmp.constData());

    const int sampleBytes = options.bitsPerSample / 8;
    const unsigned maximum = options.bitsPerSample >= 32 ? 0xFFFFFFFFu : (1u << options.bitsPerSample) - 1;
    // Separate planes mean one pass over the picture for each channel. Four pixels of three 16-bit
    // samples make one row of 24 bytes together, or a row of 8 bytes in each of three planes.
    const int planes = options.planar ? options.samplesPerPixel : 1;
    const int perPixel = options.planar ? 1 : options.samplesPerPixel;
    std::vector<unsigned char> row(static_cast<size_t>(options.width) * perPixel * sampleBytes);
    bool ok = true;
    for (int plane = 0; plane < planes && ok; ++plane) {
        for (int y = 0; y < options.height && ok; ++y) {
            for (int x = 0; x < options.width; ++x) {
                for (int c = 0; c < perPixel; ++c) {
                    const int channel = options.planar ? plane : c;
                    // Given samples are interleaved even when the file is planar.
                    const unsigned value =
                        options.samples.empty()
                            ? TestSample(x, y, channel, maximum)
                            : options.samples[(static_cast<size_t>(y) * options.width + x) * options.samplesPerPixel + channel];
                    const size_t at = static_cast<size_t>(x * perPixel + c);
                    if (sampleBytes == 4)
                        reinterpret_cast<uint32_t*>(row.data())[at] = value;
                    else if (sampleBytes == 2)
                        reinterpret_cast<uint16_t*>(row.data())[at] = static_cast<uint16_t>(value);
                    else
                        row[at] = static_cast<unsigned char>(value);
                }
            }
            ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), static_cast<uint16_t>(plane)) >= 0;
        }
    }
    // Closed before the throw, so a failure releases the handle too.
    TIFFClose(tiff);
    if (!ok)
        throw std::runtime_error("cannot encode test TIFF");
}

void WriteTestTiffDamagedPartWay(const QString& path, const TestTiffOptions& options, double fraction)
{
    WriteTestTiff(path, options);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        throw std::runtime_error("cannot reopen test TIFF");
    // A fraction of 0.5 in 100 rows gives row 49, which with 16 rows a strip lies in strip 3.
    // Sample 0 picks the first plane of a planar file.
    const auto row = static_cast<uint32_t>(fraction * (options.height - 1));
    const uint32_t strip = TIFFComputeStrip(tiff, row, 0);
    const uint64_t offset = TIFFGetStrileOffset(tiff, strip);
    const uint64_t count = TIFFGetStrileByteCount(tiff, strip);
    TIFFClose(tiff);
    QFile file(path);
    const std::vector<char> damage(count, '\xFF');
    // ReadWrite keeps the rest of the file, which WriteOnly would empty. The damage is as long as
    // the strip, so the directory and its offsets still hold.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(offset))
        || file.write(damage.data(), qint64(damage.size())) != qint64(damage.size()))
        throw std::runtime_error("cannot damage test TIFF");
}

QByteArray TestExifBlock(unsigned resolutionX, unsigned resolutionY, int unit, bool bigEndian)
{
    QByteArray tiff;
    const auto put16 = [&](unsigned v) {
        const char a = char(v & 0xFF), b = char((v >> 8) & 0xFF);
        tiff.append(bigEndian ? b : a).append(bigEndian ? a : b);
    };
    const auto put32 = [&](unsigned v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    // Offsets count from this byte order mark and not from the "Exif" prefix, which is therefore
    // put in front only at the end.
    tiff.append(bigEndian ? "MM" : "II");
    put16(42);
    put32(8);
    const unsigned entries = unit != 0 ? 3 : 2;
    // Header, entry count, entries and the link to the next directory: the fractions start at 38
    // with two entries and at 50 with three.
    const unsigned rationals = 8 + 2 + entries * 12 + 4;
    put16(entries);
    put16(0x011A), put16(5), put32(1), put32(rationals);
    put16(0x011B), put16(5), put32(1), put32(rationals + 8);
    // A SHORT fills the first two bytes of its field in either byte order, and the last put16 pads
    // the field to four.
    if (unit != 0)
        put16(0x0128), put16(3), put32(1), put16(unsigned(unit)), put16(0);
    put32(0); // no next directory
    put32(resolutionX), put32(1), put32(resolutionY), put32(1);
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void WriteNotAPhoto(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("not a photo") < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Takes the default picture, raises only its declared size and pads the scan until each block
// could have a bit. For 16,000 x 16,000 that is 6,000,000 blocks and 750,001 bytes. Zero bytes
// cannot be mistaken for a marker, so they need no stuffing.
void WritePixelBombJpeg(const QString& path, int width, int height)
{
    WriteTestJpeg(path, TestJpegOptions{});
    // Four luminance and two chroma blocks per 16 x 16 pixels, a bit each at the least.
    const qint64 blocks = 6 * qint64((width + 15) / 16) * ((height + 15) / 16);
    QByteArray bytes = WithDeclaredJpegSize(ReadFileBytes(path), width, height);
    // Inside the scan, before the end marker: what follows it is no picture data.
    bytes.insert(bytes.size() - 2, QByteArray(int(blocks / 8 + 1), '\0'));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void WritePixelBombTiff(const QString& path, int width, int height)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write " + path.toStdString());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    // Written raw, past the LZW encoder, so the strip can be 1/1024 of the size declared: 32,768 x
    // 32,768 pixels stand for 3 GiB and take 3 MiB. An int would overflow on that product, hence
    // qint64.
    std::vector<unsigned char> strip(static_cast<size_t>(qint64(width) * height * 3 / 1024), 0);
    const bool written = TIFFWriteRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()))
                         == static_cast<tmsize_t>(strip.size());
    TIFFClose(tiff);
    if (!written)
        throw std::runtime_error("cannot write " + path.toStdString());
}

void WriteTestOrientation(const QString& path, int orientation)
{
    XmpFile file;
    XmpPacket packet;
    // The comma drops the answer of GetXmp, so finding no packet is not a failure. The steps run
    // from left to right, and the first to fail leads to the throw.
    if (!file.Open(path, XmpFile::ForUpdate | XmpFile::UseSmartHandler) || (file.GetXmp(packet), false)
        || !packet.SetInt(XmpPacket::TiffNamespace, "Orientation", orientation) || !file.PutXmp(packet)
        || !file.Close())
        throw std::runtime_error("cannot store the test orientation");
}

QByteArray ReadTestXmpProperty(const QString& path, const char* namespaceUri, const char* name)
{
    XmpFile file;
    XmpPacket packet;
    QByteArray value;
    // A file that does not open or yields no packet gives an empty value, not an exception.
    if (file.Open(path, XmpFile::ForReading) && file.GetXmp(packet))
        packet.GetText(namespaceUri, name, value);
    return value;
}

namespace {

constexpr unsigned char StartOfScan = 0xDA;

// The frame headers are 0xC0 to 0xCF but for three codes that share their range.
bool IsStartOfFrame(unsigned char code)
{
    constexpr unsigned char DefineHuffmanTables = 0xC4;
    constexpr unsigned char ReservedExtension = 0xC8;
    constexpr unsigned char ArithmeticConditioning = 0xCC;
    return code >= 0xC0 && code <= 0xCF && code != DefineHuffmanTables && code != ReservedExtension
           && code != ArithmeticConditioning;
}

// The length counts its own two bytes but not the marker's: the payload is length - 2 bytes from
// marker + 4, and the next segment starts at marker + 2 + length. The caller makes sure that
// marker + 3 is inside the data.
int JpegSegmentLength(const QByteArray& jpeg, int marker)
{
    return (static_cast<unsigned char>(jpeg[marker + 2]) << 8) | static_cast<unsigned char>(jpeg[marker + 3]);
}

// Calls visit(offset of the marker, marker code) for every marker after the start of image,
// skipping segments and the coded data of scans, until visit answers false.
template <typename Visit>
void ForEachJpegMarker(const QByteArray& jpeg, Visit visit)
{
    int at = 2;
    // A marker and its length need four bytes, so an end-of-image marker that closes the file is
    // never visited.
    while (at + 3 < jpeg.size()) {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF) {
            ++at; // coded data
            continue;
        }
        const unsigned char code = static_cast<unsigned char>(jpeg[at + 1]);
        if (code == 0x00 || code == 0xFF || (code >= 0xD0 && code <= 0xD7)) {
            ++at; // a stuffed byte, fill or restart marker inside coded data
            continue;
        }
        if (!visit(at, code))
            return;
        // For a scan this passes only its header; the coded data is then walked byte by byte. The
        // step is at least 2, so even a length of 0 cannot stall the loop.
        at += 2 + JpegSegmentLength(jpeg, at);
    }
}

// Starts at the last byte, the most significant: 0x34 0x12 reads as 0x1234. The caller keeps at +
// size inside the data.
std::uint32_t ReadLittle(const QByteArray& bytes, int at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Bits that do not fit into size bytes are dropped.
void WriteLittle(QByteArray& bytes, int at, int size, std::uint32_t value)
{
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + i] = static_cast<char>(value & 0xFF);
}

} // namespace

namespace {

// The orientation (tag 274) of the first directory of a TIFF structure: a TIFF file or an
// Exif block after its "Exif\0\0"; 0 when missing.
int TiffStructureOrientation(const QByteArray& tiff)
{
    constexpr int OrientationTag = 274;
    if (tiff.size() < 8 || (!tiff.startsWith("II") && !tiff.startsWith("MM")))
        return 0;
    const bool little = tiff.startsWith("II");
    // A read that starts before the structure or runs past its end gives 0, so a truncated one
    // ends as having no entries or no orientation.
    const auto read = [&](int at, int size) -> std::uint32_t {
        if (at < 0 || at + size > tiff.size())
            return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(tiff[at + (little ? size - 1 - i : i)]);
        return value;
    };
    const int directory = static_cast<int>(read(4, 4));
    const int entries = static_cast<int>(read(directory, 2));
    for (int e = 0; e < entries; ++e) {
        const int entry = directory + 2 + 12 * e;
        if (static_cast<int>(read(entry, 2)) == OrientationTag)
            return static_cast<int>(read(entry + 8, 2));
    }
    return 0;
}

} // namespace

int ReadTestNativeOrientation(const QString& path)
{
    const QByteArray bytes = ReadFileBytes(path);
    // Whatever is not a JPEG is taken for a TIFF, and gives 0 if it is not one either.
    if (!bytes.startsWith("\xFF\xD8"))
        return TiffStructureOrientation(bytes);
    int orientation = 0;
    ForEachJpegMarker(bytes, [&](int at, unsigned char code) {
        const QByteArray payload = bytes.mid(at + 4, JpegSegmentLength(bytes, at) - 2);
        // XMP packets use the same marker code, so the prefix decides. The offsets inside count
        // from after it.
        if (code == 0xE1 && payload.startsWith(QByteArray("Exif\0\0", 6)))
            orientation = TiffStructureOrientation(payload.mid(6));
        // An Exif block without an orientation lets the search go on.
        return orientation == 0;
    });
    return orientation;
}

// The position counts from the marker's 0xFF: 4 is the precision, 5 and 6 the height, 7 and 8 the
// width. Only the first frame header is changed, and without one the copy equals the input.
QByteArray WithJpegFrameHeaderByte(const QByteArray& jpeg, int at, unsigned char value)
{
    QByteArray patched = jpeg;
    ForEachJpegMarker(jpeg, [&](int marker, unsigned char code) {
        if (!IsStartOfFrame(code))
            return true;
        patched[marker + at] = static_cast<char>(value);
        return false;
    });
    return patched;
}

// Each side has two bytes, so it may be 65,535 at most; 40,000 is 0x9C40 and goes in as 0x9C,
// 0x40. The coded data stays as it was.
QByteArray WithDeclaredJpegSize(const QByteArray& jpeg, int width, int height)
{
    // After the precision, the height and then the width, big-endian.
    QByteArray patched = WithJpegFrameHeaderByte(jpeg, 5, static_cast<unsigned char>(height >> 8));
    patched = WithJpegFrameHeaderByte(patched, 6, static_cast<unsigned char>(height & 0xFF));
    patched = WithJpegFrameHeaderByte(patched, 7, static_cast<unsigned char>(width >> 8));
    return WithJpegFrameHeaderByte(patched, 8, static_cast<unsigned char>(width & 0xFF));
}

QByteArray WithFirstScanDataReplaced(const QByteArray& jpeg, const QByteArray& inItsPlace)
{
    const std::vector<int> scans = JpegScanOffsets(jpeg);
    if (scans.empty())
        throw std::invalid_argument("the JPEG has no scan");
    // The coded data starts after the scan's own header. Everything from there on goes, later
    // scans included, so the end marker is added anew.
    const int data = scans.front() + 2 + JpegSegmentLength(jpeg, scans.front());
    return jpeg.left(data) + inItsPlace + QByteArray("\xFF\xD9", 2);
}

QByteArray JpegComment(int bytes)
{
    return JpegSegment(0xFE, QByteArray(bytes, 'c'));
}

// The length counts itself: 100 bytes of payload give 102, and 104 bytes in all. Its two bytes
// limit the payload to 65,533.
QByteArray JpegSegment(unsigned char marker, const QByteArray& payload)
{
    const int length = payload.size() + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

void WriteProgressiveJpegWithoutItsLastScan(const QString& path, int width, int height)
{
    TestJpegOptions options;
    options.width = width;
    options.height = height;
    options.progressive = true;
    WriteTestJpeg(path, options);
    const QByteArray whole = ReadFileBytes(path);
    QFile file(path);
    // Cut at the last scan's marker and closed with an end marker, the file ends properly but
    // lacks that scan's detail.
    const QByteArray partial = whole.left(JpegScanOffsets(whole).back()) + QByteArray("\xFF\xD9", 2);
    if (!file.open(QIODevice::WriteOnly) || file.write(partial) != partial.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

std::vector<int> JpegScanOffsets(const QByteArray& jpeg)
{
    std::vector<int> scans;
    ForEachJpegMarker(jpeg, [&](int at, unsigned char code) {
        if (code == StartOfScan)
            scans.push_back(at);
        // Walks to the end, so the offsets of all scans come in file order.
        return true;
    });
    return scans;
}

namespace {

constexpr int TiffTypeShort = 3;
constexpr int TiffTypeLong = 4;

// Where the entry of that tag lies in a little-endian TIFF's first directory.
int TiffEntryOf(const QByteArray& tiff, int tag)
{
    // The '*' is 42, the mark of a classic TIFF; a BigTIFF has 43 and longer entries, which these
    // offsets would misread.
    if (!tiff.startsWith("II*"))
        throw std::runtime_error("not a little-endian classic TIFF");
    const int directory = static_cast<int>(ReadLittle(tiff, 4, 4));
    const int entries = static_cast<int>(ReadLittle(tiff, directory, 2));
    for (int e = 0; e < entries; ++e) {
        const int entry = directory + 2 + 12 * e;
        if (static_cast<int>(ReadLittle(tiff, entry, 2)) == tag)
            return entry;
    }
    throw std::runtime_error("the TIFF has no such tag");
}

// Where the values of a SHORT or LONG entry lie, and the size of each.
int TiffValuesAt(const QByteArray& tiff, int entry, int& size)
{
    size = static_cast<int>(ReadLittle(tiff, entry + 2, 2)) == TiffTypeShort ? 2 : 4;
    const auto count = static_cast<int>(ReadLittle(tiff, entry + 4, 4));
    // Values of four bytes or fewer in all sit in the entry itself: two SHORTs do, while two LONGs
    // take 8 bytes and lie elsewhere.
    return count * size <= 4 ? entry + 8 : static_cast<int>(ReadLittle(tiff, entry + 8, 4));
}

} // namespace

std::vector<unsigned> TiffTagValues(const QByteArray& tiff, int tag)
{
    const int entry = TiffEntryOf(tiff, tag);
    int size = 0;
    const int at = TiffValuesAt(tiff, entry, size);
    std::vector<unsigned> values;
    for (int i = 0; i < static_cast<int>(ReadLittle(tiff, entry + 4, 4)); ++i)
        values.push_back(ReadLittle(tiff, at + i * size, size));
    return values;
}

QByteArray TiffStripBytes(const QByteArray& tiff, int strip)
{
    const auto at = static_cast<std::size_t>(strip);
    // A strip the file does not have makes at() throw.
    return tiff.mid(static_cast<int>(TiffTagValues(tiff, TIFFTAG_STRIPOFFSETS).at(at)),
                    static_cast<int>(TiffTagValues(tiff, TIFFTAG_STRIPBYTECOUNTS).at(at)));
}

// The new bytes go at the end, so nothing moves and the other strips keep their offsets; the old
// strip stays behind unused. In a file of 5,000 bytes, a strip of 20 gets the offset 5,000 and the
// count 20.
QByteArray WithTiffStripReplaced(const QByteArray& tiff, int strip, const QByteArray& bytes)
{
    std::vector<unsigned> offsets = TiffTagValues(tiff, TIFFTAG_STRIPOFFSETS);
    std::vector<unsigned> counts = TiffTagValues(tiff, TIFFTAG_STRIPBYTECOUNTS);
    offsets.at(static_cast<std::size_t>(strip)) = static_cast<unsigned>(tiff.size());
    counts.at(static_cast<std::size_t>(strip)) = static_cast<unsigned>(bytes.size());
    return WithTiffTagValues(WithTiffTagValues(tiff + bytes, TIFFTAG_STRIPOFFSETS, offsets),
                             TIFFTAG_STRIPBYTECOUNTS, counts);
}

QByteArray WithTiffTagValues(const QByteArray& tiff, int tag, const std::vector<unsigned>& values)
{
    QByteArray patched = tiff;
    const int entry = TiffEntryOf(tiff, tag);
    // A single value goes into the entry itself as a LONG, whatever type and count were there, so
    // one too large for a SHORT fits as well.
    if (values.size() == 1) {
        WriteLittle(patched, entry + 2, 2, TiffTypeLong);
        WriteLittle(patched, entry + 4, 4, 1);
        WriteLittle(patched, entry + 8, 4, values[0]);
        return patched;
    }
    const int type = static_cast<int>(ReadLittle(tiff, entry + 2, 2));
    // Several values are written over the old ones in place, so there must be just as many; a
    // longer list would run into other data.
    if ((type != TiffTypeShort && type != TiffTypeLong) || ReadLittle(tiff, entry + 4, 4) != values.size())
        throw std::runtime_error("the tag holds another kind of value");
    int size = 0;
    const int at = TiffValuesAt(tiff, entry, size);
    for (std::size_t i = 0; i < values.size(); ++i)
        WriteLittle(patched, at + static_cast<int>(i) * size, size, values[i]);
    return patched;
}

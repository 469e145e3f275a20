#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <tiffio.h>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/photo/OpenImageDecoder.h"
#include "support/AddressSpaceLimit.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// How reading a file ended: opened and every row read, or refused at opening or while its
// rows were read, with the kind, the words and the library's own words of the refusal.
struct Outcome
{
    bool opened = false;
    int rows = 0;
    ImageCodecError::Kind kind = ImageCodecError::Kind::Failed;
    std::string refusal;
    std::string detail;
};

Outcome Read(const TempFolder& folder, const QByteArray& bytes)
{
    Outcome outcome;
    try {
        const auto decoder = OpenImageDecoder(folder.writeFile("photo.tif", bytes));
        outcome.opened = true;
        decoder->ReadRows([&outcome](int, const unsigned char*) { ++outcome.rows; });
    } catch (const ImageCodecError& error) {
        outcome.kind = error.kind();
        outcome.refusal = error.what();
        outcome.detail = error.detail();
    }
    return outcome;
}

// A 24 x 64 photo of JPEG data in strips of 16 rows, its samples together or in planes,
// as libtiff writes it.
QByteArray JpegTiff(const TempFolder& folder, bool planar)
{
    TestTiffOptions options;
    options.width = 24;
    options.height = 64;
    options.compression = COMPRESSION_JPEG;
    options.planar = planar;
    options.rowsPerStrip = 16;
    WriteTestTiff(folder.filePath("sound.tif"), options);
    return ReadFileBytes(folder.filePath("sound.tif"));
}

// The strip of the picture's rows 32 to 47, of the green plane when in planes.
int ThirdStripOfGreen(bool planar)
{
    return planar ? 4 + 2 : 2;
}

QByteArray WithStripDeclaringRows(const QByteArray& tiff, int strip, int rows)
{
    return WithTiffStripReplaced(tiff, strip, WithDeclaredJpegSize(TiffStripBytes(tiff, strip), 24, rows));
}

// The strip's JPEG data with bytes inserted before its first scan's header, and only the
// first part (of every 1) of its coded data after it.
QByteArray WithBytesBeforeTheScanAndCut(const QByteArray& strip, const QByteArray& inserted, double part)
{
    const int scan = JpegScanOffsets(strip).at(0);
    const int kept = scan + static_cast<int>((strip.size() - scan) * part);
    return strip.left(scan) + inserted + strip.mid(scan, kept - scan);
}

// The strip's JPEG data with a JFIF header of a version libjpeg does not know (it warns of
// it, and of nothing after that) after its start marker.
QByteArray WithUnknownJfifVersion(const QByteArray& strip)
{
    return strip.left(2) + JpegSegment(0xE0, QByteArray("JFIF\0\x07\x01\0\0\x01\0\x01\0\0", 14)) + strip.mid(2);
}

std::string PlaneName(bool planar)
{
    return planar ? " of the green plane" : "";
}

// Every row of the TIFF, read through the decoder; none where it is refused.
std::vector<QByteArray> ReadRowsOf(const TempFolder& folder, const QByteArray& bytes)
{
    std::vector<QByteArray> rows;
    try {
        const auto decoder = OpenImageDecoder(folder.writeFile("photo.tif", bytes));
        const int rowBytes = decoder->Width() * decoder->Format().channelCount;
        decoder->ReadRows([&rows, rowBytes](int, const unsigned char* row) {
            rows.emplace_back(reinterpret_cast<const char*>(row), rowBytes);
        });
    } catch (const ImageCodecError& error) {
        ADD_FAILURE() << error.what() << " (" << error.detail() << ")";
    }
    return rows;
}

// The bytes as zlib data of one block stored uncompressed, as TIFF's Deflate keeps them.
QByteArray StoredDeflateData(const QByteArray& bytes)
{
    // qCompress puts the length before the zlib data.
    return qCompress(bytes, 0).mid(4);
}

// A TIFF's strips of JPEG data are each a JPEG picture of its own, whose header libtiff
// only warns of where it declares fewer rows or pixels than the strip holds by the file's
// tags, making up the rest. Each is judged against the tags before its rows count: a lie in
// the tags or in a strip's header is refused at opening, in planes as with samples
// together, naming the strip.
TEST(TiffDecoding, JpegStripsHoldingFewerRowsThanTheTagsSayAreRefusedAtOpening)
{
    for (const bool planar : {false, true}) {
        SCOPED_TRACE(planar ? "planes" : "samples together");
        TempFolder folder;
        const QByteArray sound = JpegTiff(folder, planar);
        const std::string first = planar ? "strip 1 of the red plane" : "strip 1";
        const struct
        {
            const char* name;
            QByteArray bytes;
            std::string refusal;
        } cases[] = {
            {"rows_per_strip_of_the_whole_picture", WithTiffTagValues(sound, TIFFTAG_ROWSPERSTRIP, {0xFFFFFFFFu}),
             first + " holds 16 of its 64 rows"},
            {"rows_per_strip_twice_the_strips", WithTiffTagValues(sound, TIFFTAG_ROWSPERSTRIP, {32}),
             first + " holds 16 of its 32 rows"},
            {"a_strip_declaring_half_its_rows", WithStripDeclaringRows(sound, ThirdStripOfGreen(planar), 8),
             "strip 3" + PlaneName(planar) + " holds 8 of its 16 rows"},
        };
        EXPECT_EQ(Read(folder, sound).rows, 64);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Outcome outcome = Read(folder, c.bytes);
            EXPECT_FALSE(outcome.opened) << outcome.rows << " rows read";
            EXPECT_EQ(outcome.kind, ImageCodecError::Kind::Corrupt);
            EXPECT_EQ(outcome.refusal, c.refusal);
        }
    }
}

// Some writers give the last strip of a plane, which holds fewer rows, the picture of a whole
// strip; libtiff reads the rows it needs from it. A picture taller than a whole strip is no
// such strip, and libjpeg would hold all its coefficients were it progressive.
TEST(TiffDecoding, TheLastStripMayHoldAWholeStripsRowsAndNoMore)
{
    TempFolder folder;
    TestTiffOptions options;
    options.width = 24;
    options.height = 56;
    options.compression = COMPRESSION_JPEG;
    options.rowsPerStrip = 16;
    WriteTestTiff(folder.filePath("short.tif"), options);
    const QByteArray sound = ReadFileBytes(folder.filePath("short.tif"));
    EXPECT_EQ(Read(folder, WithStripDeclaringRows(sound, 3, 16)).rows, 56);
    const Outcome taller = Read(folder, WithStripDeclaringRows(sound, 3, 17));
    EXPECT_FALSE(taller.opened);
    EXPECT_EQ(taller.kind, ImageCodecError::Kind::Corrupt);
    EXPECT_EQ(taller.refusal, "strip 4 holds 17 rows, more than the 16 the TIFF's tags give a strip");
}

// libjpeg warns of what is wrong with a strip's data and goes on, making up what it could
// not read, and libtiff passes on only the first warning of each strip. Stray bytes among
// its segments are refused from the scan of the strip, before it is decoded; any other
// warning libtiff passes on about a strip's data fails the photo as its rows are read,
// whatever came before it.
TEST(TiffDecoding, EveryWarningAboutAStripsDataFailsThePhoto)
{
    for (const bool planar : {false, true}) {
        SCOPED_TRACE(planar ? "planes" : "samples together");
        TempFolder folder;
        const QByteArray sound = JpegTiff(folder, planar);
        const int strip = ThirdStripOfGreen(planar);
        const QByteArray stripBytes = TiffStripBytes(sound, strip);
        const std::string named = "strip 3" + PlaneName(planar);
        const struct
        {
            const char* name;
            QByteArray bytes;
            bool refusedAtOpening;
            std::string refusal;
        } cases[] = {
            {"stray_bytes_before_the_scan_then_half_the_data",
             WithTiffStripReplaced(sound, strip, WithBytesBeforeTheScanAndCut(stripBytes, "strays!", 0.5)), true,
             "the JPEG data of " + named + " holds 7 stray bytes between its segments"},
            {"half_the_data", WithTiffStripReplaced(sound, strip, WithBytesBeforeTheScanAndCut(stripBytes, "", 0.5)),
             false, "the JPEG data of " + named + " ends early"},
            {"an_unknown_jfif_version_then_half_the_data",
             WithTiffStripReplaced(
                 sound, strip, WithBytesBeforeTheScanAndCut(WithUnknownJfifVersion(stripBytes), "", 0.5)),
             false, named + " is damaged"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Outcome outcome = Read(folder, c.bytes);
            EXPECT_EQ(outcome.opened, !c.refusedAtOpening);
            EXPECT_LT(outcome.rows, 48) << "rows of the damaged strip were read";
            EXPECT_EQ(outcome.kind, ImageCodecError::Kind::Corrupt);
            EXPECT_EQ(outcome.refusal, c.refusal);
        }
    }
}

// A PackBits run may not reach past its row: libtiff warns that it drops the rest of the
// run and goes on with the next. A strip of such runs is refused with libtiff's words kept
// as the detail.
TEST(TiffDecoding, AWarningAboutStripDataInAnyCompressionFailsThePhoto)
{
    TempFolder folder;
    TestTiffOptions options;
    options.width = 16;
    options.height = 16;
    options.rowsPerStrip = 8;
    options.compression = COMPRESSION_PACKBITS;
    WriteTestTiff(folder.filePath("packbits.tif"), options);
    const QByteArray sound = ReadFileBytes(folder.filePath("packbits.tif"));
    // Each row a run of 128 copies of one byte, for 48 samples.
    const QByteArray runs = QByteArray("\x81\x40", 2).repeated(8);
    const Outcome outcome = Read(folder, WithTiffStripReplaced(sound, 1, runs));
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.rows, 8);
    EXPECT_EQ(outcome.kind, ImageCodecError::Kind::Corrupt);
    EXPECT_EQ(outcome.refusal, "strip 2 is damaged");
    EXPECT_NE(outcome.detail.find("PackBitsDecode"), std::string::npos) << outcome.detail;
    EXPECT_EQ(Read(folder, sound).rows, 16);
}

// LZW data as writers before TIFF 6.0 coded it: the codes of these bytes, 9 bits each, low
// bits first, between a clear code and the end code.
QByteArray OldStyleLzw(const QByteArray& bytes)
{
    constexpr unsigned Clear = 256;
    constexpr unsigned End = 257;
    std::vector<unsigned> codes{Clear};
    for (const char byte : bytes)
        codes.push_back(static_cast<unsigned char>(byte));
    codes.push_back(End);
    QByteArray packed;
    unsigned long long bits = 0;
    int held = 0;
    for (const unsigned code : codes) {
        bits |= static_cast<unsigned long long>(code) << held;
        for (held += 9; held >= 8; held -= 8, bits >>= 8)
            packed += static_cast<char>(bits & 0xFF);
    }
    return held > 0 ? packed + static_cast<char>(bits & 0xFF) : packed;
}

// libtiff reads LZW data of the old style, warning that the file should be converted: a notice
// of its form, not of data lost, and the photo opens.
TEST(TiffDecoding, OldStyleLzwDataIsRead)
{
    TempFolder folder;
    TestTiffOptions options;
    options.width = 4;
    options.height = 4;
    options.rowsPerStrip = 4;
    options.compression = COMPRESSION_LZW;
    for (unsigned sample = 0; sample < 48; ++sample)
        options.samples.push_back(sample * 5);
    WriteTestTiff(folder.filePath("lzw.tif"), options);
    QByteArray samples;
    for (const unsigned sample : options.samples)
        samples += static_cast<char>(sample);
    const QByteArray tiff =
        WithTiffStripReplaced(ReadFileBytes(folder.filePath("lzw.tif")), 0, OldStyleLzw(samples));
    const auto decoder = OpenImageDecoder(folder.writeFile("photo.tif", tiff));
    QByteArray read;
    decoder->ReadRows([&read](int, const unsigned char* row) { read += QByteArray(reinterpret_cast<const char*>(row), 12); });
    EXPECT_EQ(read, samples);
}

// A Deflate strip whose data holds more rows than the tags give it (some writers give the
// last strip of a plane the rows of a whole strip) is read from its first rows, as libtiff
// reads it row by row. Decoded whole by libtiff's faster inflater, the strip came out
// unwritten instead: the photo opened with the rows of the strip before, or black ones.
TEST(TiffDecoding, ADeflateStripHoldingMoreRowsIsReadFromItsFirstRows)
{
    const struct
    {
        const char* name;
        bool planar;
        int rowsPerStrip;
    } cases[] = {
        {"planes_decoded_a_strip_at_a_time", true, 4},
        {"samples_together_a_row_a_strip", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTiffOptions options;
        options.width = 8;
        options.height = 8;
        options.planar = c.planar;
        options.rowsPerStrip = c.rowsPerStrip;
        options.compression = COMPRESSION_ADOBE_DEFLATE;
        WriteTestTiff(folder.filePath("sound.tif"), options);
        QByteArray tiff = ReadFileBytes(folder.filePath("sound.tif"));
        const std::vector<QByteArray> sound = ReadRowsOf(folder, tiff);
        ASSERT_EQ(sound.size(), 8u);
        const int samplesPerRow = c.planar ? 1 : 3;
        const int strips = static_cast<int>(TiffTagValues(tiff, TIFFTAG_STRIPOFFSETS).size());
        for (int strip = 0; strip < strips; ++strip) {
            const int plane = c.planar ? strip / (8 / c.rowsPerStrip) : 0;
            const int firstRow = strip % (8 / c.rowsPerStrip) * c.rowsPerStrip;
            QByteArray samples;
            // The strip's own rows and one more, stored uncompressed in the Deflate data.
            for (int y = firstRow; y <= firstRow + c.rowsPerStrip; ++y)
                for (int x = 0; x < 8; ++x)
                    for (int s = 0; s < samplesPerRow; ++s)
                        samples += static_cast<char>(TestSample(x, y, c.planar ? plane : s, 255));
            tiff = WithTiffStripReplaced(tiff, strip, StoredDeflateData(samples));
        }
        const std::vector<QByteArray> read = ReadRowsOf(folder, tiff);
        ASSERT_EQ(read.size(), sound.size());
        for (std::size_t y = 0; y < read.size(); ++y)
            EXPECT_EQ(read[y], sound[y]) << "row " << y << " is not the row the strip holds";
    }
}

// libjpeg reads a strip's JPEG data no further than its end marker, whatever the strip's count
// says: the reader holds only those bytes of it, here of a strip whose count reaches ten times
// its rows' size into a hole of a sparse file (126 MB of zeros that cost no disk), where it
// read them all, unaccounted for.
TEST(TiffDecoding, AJpegStripIsReadNoFurtherThanItsEndMarker)
{
    TempFolder folder;
    TestTiffOptions options;
    options.width = 1024;
    options.height = 4096;
    options.rowsPerStrip = options.height;
    options.compression = COMPRESSION_JPEG;
    WriteTestTiff(folder.filePath("sound.tif"), options);
    const QByteArray sound = ReadFileBytes(folder.filePath("sound.tif"));
    const unsigned stripOffset = TiffTagValues(sound, TIFFTAG_STRIPOFFSETS).at(0);
    const unsigned count = 10u * 1024u * 4096u * 3u;
    QFile file(folder.writeFile("photo.tif", WithTiffTagValues(sound, TIFFTAG_STRIPBYTECOUNTS, {count})));
    ASSERT_TRUE(file.resize(qint64(stripOffset) + count));
    file.close();

    const AddressSpaceLimit limit(100u << 20);
    int rows = 0;
    try {
        const auto decoder = OpenImageDecoder(file.fileName());
        EXPECT_LT(decoder->WholePictureBytes(), std::uint64_t(count));
        decoder->ReadRows([&rows](int, const unsigned char*) { ++rows; });
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the hole after the strip's end marker was read: " << error.what();
    }
    EXPECT_EQ(rows, options.height);
}

// The strips of JPEG data are judged no further than the work their picture may take: here
// 1400 strips share the data of one (64 KB, most of it zeros in its coded data: strips of a
// megabyte of stuffed bytes each took seconds to judge, 16 s for a file of one megabyte),
// and the last strip is coded arithmetically. The strips' work passes what a photo of the
// picture's size takes long before the last, and the judge refuses the file there, without
// reading on to it.
TEST(TiffDecoding, JpegStripsAreJudgedNoFurtherThanTheirWorkAllows)
{
    constexpr int Strips = 1400;
    TempFolder folder;
    TestTiffOptions options;
    options.width = 16;
    options.height = 16 * Strips;
    options.rowsPerStrip = 16;
    options.compression = COMPRESSION_JPEG;
    WriteTestTiff(folder.filePath("sound.tif"), options);
    const QByteArray sound = ReadFileBytes(folder.filePath("sound.tif"));
    const QByteArray first = TiffStripBytes(sound, 0);
    // Strip counts are short numbers in this file.
    const QByteArray heavy = first.left(first.size() - 2) + QByteArray(65000 - first.size(), '\0') + first.right(2);
    QByteArray tiff = WithTiffStripReplaced(sound, 0, heavy);
    tiff = WithTiffStripReplaced(tiff, Strips - 1, WithJpegFrameHeaderByte(TiffStripBytes(sound, Strips - 1), 1, 0xC9));
    std::vector<unsigned> offsets = TiffTagValues(tiff, TIFFTAG_STRIPOFFSETS);
    std::vector<unsigned> counts = TiffTagValues(tiff, TIFFTAG_STRIPBYTECOUNTS);
    std::fill(offsets.begin(), offsets.end() - 1, offsets.front());
    std::fill(counts.begin(), counts.end() - 1, counts.front());
    tiff = WithTiffTagValues(WithTiffTagValues(tiff, TIFFTAG_STRIPOFFSETS, offsets), TIFFTAG_STRIPBYTECOUNTS, counts);

    const Outcome outcome = Read(folder, tiff);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.kind, ImageCodecError::Kind::TooLarge) << outcome.refusal;
    EXPECT_EQ(outcome.refusal.rfind("the TIFF's JPEG data would take far longer to decode", 0), 0u) << outcome.refusal;
}

} // namespace

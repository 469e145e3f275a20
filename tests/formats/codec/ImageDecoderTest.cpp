#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <tiffio.h>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/jpeg/JpegDecoderInternal.h"
#include "formats/photo/OpenImageDecoder.h"
#include "formats/tiff/TiffDecoder.h"
#include "formats/tiff/TiffDirectoryScan.h"
#include "support/CaseName.h"
#include "support/CancelledRows.h"
#include "support/TempFolder.h"
#include "support/TestForeignPictures.h"
#include "support/TestImageFiles.h"
#include "support/TestPngFiles.h"
#include "threads/RowProgress.h"

namespace {

// Every decoded sample of frame 0 as an unsigned number, row after row.
std::vector<unsigned> DecodeSamples(ImageDecoder& decoder)
{
    const PixelFormat format = decoder.Format();
    const size_t perRow = static_cast<size_t>(decoder.Width()) * format.channelCount;
    std::vector<unsigned> samples;
    int expectedRow = 0;
    decoder.ReadRows([&](int y, const unsigned char* row) {
        EXPECT_EQ(y, expectedRow++);
        for (size_t i = 0; i < perRow; ++i) {
            if (format.bitsPerSample == 16) {
                uint16_t value;
                std::memcpy(&value, row + 2 * i, 2);
                samples.push_back(value);
            } else {
                samples.push_back(row[i]);
            }
        }
    });
    EXPECT_EQ(expectedRow, decoder.Height());
    return samples;
}

std::vector<unsigned> ExpectedSamples(int width, int height, int channels, int bits)
{
    std::vector<unsigned> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                samples.push_back(TestSample(x, y, c, (1u << bits) - 1));
    return samples;
}

struct TiffCase
{
    const char* name;
    TestTiffOptions options;
    PixelFormat::Model model;
};

class TiffDecoding : public ::testing::TestWithParam<TiffCase>
{
};

TEST_P(TiffDecoding, ReportsTheLayoutAndDeliversEverySampleExactly)
{
    const TiffCase& c = GetParam();
    TempFolder folder;
    const QString path = folder.filePath("image.tif");
    WriteTestTiff(path, c.options);

    auto decoder = OpenImageDecoder(path);
    EXPECT_EQ(decoder->FrameCount(), 1);
    EXPECT_EQ(decoder->Width(), c.options.width);
    EXPECT_EQ(decoder->Height(), c.options.height);
    EXPECT_EQ(decoder->CompressionTag(), c.options.compression);
    const PixelFormat expected{c.model, c.options.samplesPerPixel, c.options.bitsPerSample};
    EXPECT_EQ(decoder->Format(), expected);
    const double resolution = c.options.resolution > 0.0 ? c.options.resolution : 72.0;
    EXPECT_DOUBLE_EQ(decoder->ResolutionX(), resolution);
    EXPECT_DOUBLE_EQ(decoder->ResolutionY(), resolution);
    EXPECT_EQ(decoder->ColourProfile(), c.options.colourProfile);
    EXPECT_EQ(DecodeSamples(*decoder),
              ExpectedSamples(c.options.width, c.options.height, c.options.samplesPerPixel, c.options.bitsPerSample));
}

TestTiffOptions Tiff(int bits, int compression, bool planar = false, int samples = 3, int photometric = PHOTOMETRIC_RGB)
{
    TestTiffOptions options;
    options.width = 7; // odd, so that no row length is a multiple of four
    options.height = 5;
    options.bitsPerSample = bits;
    options.compression = compression;
    options.planar = planar;
    options.samplesPerPixel = samples;
    options.photometric = photometric;
    return options;
}

TestTiffOptions WithResolutionAndProfile(TestTiffOptions options)
{
    options.resolution = 300.0;
    options.colourProfile = QByteArray("not really a profile, but bytes to carry", 40);
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffDecoding,
    ::testing::Values(TiffCase{"rgb8_none", Tiff(8, COMPRESSION_NONE), PixelFormat::Model::Rgb},
                      TiffCase{"rgb8_lzw", Tiff(8, COMPRESSION_LZW), PixelFormat::Model::Rgb},
                      TiffCase{"rgb16_none", Tiff(16, COMPRESSION_NONE), PixelFormat::Model::Rgb},
                      TiffCase{"rgb16_lzw", Tiff(16, COMPRESSION_LZW), PixelFormat::Model::Rgb},
                      TiffCase{"rgb16_deflate", Tiff(16, COMPRESSION_ADOBE_DEFLATE), PixelFormat::Model::Rgb},
                      TiffCase{"rgb16_planar_lzw", Tiff(16, COMPRESSION_LZW, true), PixelFormat::Model::Rgb},
                      TiffCase{"rgb8_planar", Tiff(8, COMPRESSION_NONE, true), PixelFormat::Model::Rgb},
                      TiffCase{"rgba8", Tiff(8, COMPRESSION_NONE, false, 4), PixelFormat::Model::Rgb},
                      TiffCase{"grey16", Tiff(16, COMPRESSION_NONE, false, 1, PHOTOMETRIC_MINISBLACK),
                               PixelFormat::Model::Gray},
                      TiffCase{"resolution_profile", WithResolutionAndProfile(Tiff(8, COMPRESSION_LZW)),
                               PixelFormat::Model::Rgb}), CaseName());

struct JpegCase
{
    const char* name;
    int components;
    PixelFormat::Model model;
};

class JpegDecoding : public ::testing::TestWithParam<JpegCase>
{
};

TEST_P(JpegDecoding, ReportsTheLayoutAndDeliversNearlyTheWrittenSamples)
{
    const JpegCase& c = GetParam();
    TempFolder folder;
    const QString path = folder.filePath("photo.jpg");
    TestJpegOptions options;
    options.components = c.components;
    WriteTestJpeg(path, options);

    auto decoder = OpenImageDecoder(path);
    EXPECT_EQ(decoder->Format(), (PixelFormat{c.model, c.components, 8}));
    EXPECT_EQ(decoder->CompressionTag(), 0);
    EXPECT_TRUE(decoder->ColourProfile().isEmpty());
    if (c.model != PixelFormat::Model::Rgb)
        return; // refused by the program before its pixels are read
    const std::vector<unsigned> decoded = DecodeSamples(*decoder);
    ASSERT_EQ(decoded.size(), size_t(options.width * options.height * 3));
    // Red must come first: a swapped channel order differs by far more than the loss.
    for (size_t i = 0; i < decoded.size(); ++i) {
        const int x = int(i / 3) % options.width;
        const int y = int(i / 3) / options.width;
        if (NearTestJpegEdge(x, y, options.width, options.height))
            continue;
        const unsigned expected = TestJpegSample(x, y, int(i % 3), options.width, options.height);
        ASSERT_NEAR(decoded[i], expected, 4) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ColourSpaces, JpegDecoding,
                         ::testing::Values(JpegCase{"grey", 1, PixelFormat::Model::Gray},
                                           JpegCase{"rgb", 3, PixelFormat::Model::Rgb},
                                           JpegCase{"cmyk", 4, PixelFormat::Model::Cmyk}), CaseName());

TEST(JpegDecoding, FindsTheEmbeddedColourProfile)
{
    TempFolder folder;
    const QString path = folder.filePath("profiled.jpg");
    TestJpegOptions options;
    options.colourProfile = QByteArray(70000, 'p'); // longer than one marker: split into chunks
    WriteTestJpeg(path, options);
    EXPECT_EQ(OpenImageDecoder(path)->ColourProfile(), options.colourProfile);
}

// Bad files fail with a kind the caller can word, at opening or at the latest when the
// pixels are read, and never crash. Files that declare more pixels than their data could
// fill fail at opening, before the caller allocates what they declare.
struct BadFileCase
{
    const char* name;
    QByteArray (*contents)(const TempFolder&);
    ImageCodecError::Kind kind;
    bool refusedAtOpening = false;
};

// A 64 x 64 photo as WriteTestJpeg writes it with the options change makes.
QByteArray Jpeg64(const TempFolder& folder, const std::function<void(TestJpegOptions&)>& change)
{
    TestJpegOptions options;
    options.width = 64;
    options.height = 64;
    change(options);
    WriteTestJpeg(folder.filePath("photo64.jpg"), options);
    return ReadFileBytes(folder.filePath("photo64.jpg"));
}

QByteArray ValidJpeg(const TempFolder& folder)
{
    return Jpeg64(folder, [](TestJpegOptions&) {});
}

QByteArray ValidTiff(const TempFolder& folder)
{
    TestTiffOptions options = Tiff(16, COMPRESSION_LZW);
    options.width = 64;
    options.height = 64;
    WriteTestTiff(folder.filePath("valid.tif"), options);
    return ReadFileBytes(folder.filePath("valid.tif"));
}

QByteArray ValidProgressiveJpeg(const TempFolder& folder)
{
    return Jpeg64(folder, [](TestJpegOptions& options) { options.progressive = true; });
}

// The 64 x 64 photo, arithmetic-coded, declaring width x height with its data as it was.
QByteArray ArithmeticJpegDeclaring(const TempFolder& folder, bool progressive, int width, int height)
{
    const QByteArray jpeg = Jpeg64(folder, [progressive](TestJpegOptions& options) {
        options.arithmetic = true;
        options.progressive = progressive;
    });
    return WithDeclaredJpegSize(jpeg, width, height);
}

QByteArray EmptySegments(unsigned char marker, int count)
{
    return QByteArray("\xFF\0\0\x02", 4).replace(1, 1, QByteArray(1, char(marker))).repeated(count);
}

// The photo with count empty segments of that marker after its start.
QByteArray WithEmptySegments(const QByteArray& jpeg, unsigned char marker, int count)
{
    return jpeg.left(2) + EmptySegments(marker, count) + jpeg.mid(2);
}

// The 64 x 64 photo declaring width x height, arithmetic-coded, with no coded byte in its
// scan: filler stands where the data was, up to the end marker.
QByteArray EmptyArithmeticScan(const TempFolder& folder, int width, int height, const QByteArray& filler)
{
    return WithFirstScanDataReplaced(ArithmeticJpegDeclaring(folder, false, width, height), filler);
}

// Restart markers, in their cycle, as a scan's data holds them between its intervals.
QByteArray RestartMarkers(int count)
{
    QByteArray markers;
    for (int i = 0; i < count; ++i)
        markers += QByteArray("\xFF", 1) + char(0xD0 + i % 8);
    return markers;
}

// A 64 x 64 colour photo sent in one scan for each of its components.
QByteArray ScanPerComponentJpeg(const TempFolder& folder)
{
    return Jpeg64(folder, [](TestJpegOptions& options) { options.scanPerComponent = true; });
}

// Opens path and hands the decoder to opened when refusal is null; otherwise expects the
// opening refused with kind and exactly that reason.
void ExpectOpenedOrRefused(const QString& path, const char* refusal, ImageCodecError::Kind kind,
                           const std::function<void(ImageDecoder&)>& opened)
{
    try {
        const auto decoder = OpenImageDecoder(path);
        EXPECT_EQ(refusal, nullptr) << "opened";
        opened(*decoder);
    } catch (const ImageCodecError& error) {
        ASSERT_NE(refusal, nullptr) << error.what();
        EXPECT_EQ(error.kind(), kind);
        EXPECT_STREQ(error.what(), refusal);
    }
}

// A 16 x 16 picture of that many components in exactly scans progressive scans.
QByteArray JpegInScans(const TempFolder& folder, int scans, int components = 1)
{
    TestJpegOptions options;
    options.width = 16;
    options.components = components;
    options.scanCount = scans;
    WriteTestJpeg(folder.filePath("scans.jpg"), options);
    return ReadFileBytes(folder.filePath("scans.jpg"));
}

// Two strips of two rows each, uncompressed, with every strip offset set to offset (or
// to the file's end when offset is negative).
QByteArray TiffWithStripsAt(const TempFolder& folder, int offset)
{
    TestTiffOptions options = Tiff(8, COMPRESSION_NONE);
    options.height = 4;
    WriteTestTiff(folder.filePath("strips.tif"), options);
    const QByteArray whole = ReadFileBytes(folder.filePath("strips.tif"));
    const unsigned at = offset < 0 ? static_cast<unsigned>(whole.size()) : static_cast<unsigned>(offset);
    return WithTiffTagValues(whole, TIFFTAG_STRIPOFFSETS, {at, at});
}

// A 16 x 12 photo of planes, in strips of rowsPerStrip rows.
QByteArray PlanarTiff(const TempFolder& folder, int bits, int compression, int rowsPerStrip)
{
    TestTiffOptions options = Tiff(bits, compression, true);
    options.width = 16;
    options.height = 12;
    options.rowsPerStrip = rowsPerStrip;
    WriteTestTiff(folder.filePath("planar.tif"), options);
    return ReadFileBytes(folder.filePath("planar.tif"));
}

// A photo of planes of 16-bit samples, one strip of 12 rows each, whose header claims
// 67 million pixels a row: 4.8 GB of planes for a file of about a kilobyte.
QByteArray WidePlanarTiff(const TempFolder& folder)
{
    return WithTiffTagValues(PlanarTiff(folder, 16, COMPRESSION_NONE, 12), TIFFTAG_IMAGEWIDTH, {1u << 26});
}

// A 16 x 16 photo of the options' compression in strips of eight rows, whose strips are
// each told to hold only the first part (of every 1) of their bytes: compressed data that
// ends before it has made its rows.
QByteArray TiffWithStripsCutTo(const TempFolder& folder, int compression, double part)
{
    TestTiffOptions options = Tiff(8, compression);
    options.width = 16;
    options.height = 16;
    options.rowsPerStrip = 8;
    WriteTestTiff(folder.filePath("whole.tif"), options);
    TIFF* tiff = TIFFOpen(QFile::encodeName(folder.filePath("whole.tif")).constData(), "r");
    std::vector<unsigned> counts;
    for (uint32_t strip = 0; tiff && strip < TIFFNumberOfStrips(tiff); ++strip)
        counts.push_back(static_cast<unsigned>(TIFFGetStrileByteCount(tiff, strip) * part));
    if (tiff)
        TIFFClose(tiff);
    return WithTiffTagValues(ReadFileBytes(folder.filePath("whole.tif")), TIFFTAG_STRIPBYTECOUNTS, counts);
}

// A picture in one scan is judged by what follows its last block, once that is read: until
// then, its last row is not told complete, or a render waiting for the whole photo would
// take it, and save it, before the refusal came.
TEST(JpegDecoding, APhotoRefusedAfterItsLastBlockIsNeverToldWhole)
{
    TempFolder folder;
    const QByteArray jpeg = Jpeg64(folder, [](TestJpegOptions& o) { o.fullSizeColour = true; });
    const auto decoder = OpenImageDecoder(folder.writeFile("lying.jpg", WithJpegFrameHeaderByte(jpeg, 14, 0x22)));
    RowProgress rows(decoder->Height());
    decoder->SetRowProgress(&rows);
    EXPECT_THROW(decoder->ReadRows([](int, const unsigned char*) {}), ImageCodecError);
    EXPECT_LT(rows.CompleteRows(), decoder->Height()) << "the refused photo was told whole";
}

class BadFiles : public ::testing::TestWithParam<BadFileCase>
{
};

TEST_P(BadFiles, FailWithTheirKind)
{
    const BadFileCase& c = GetParam();
    TempFolder folder;
    const QString path = folder.writeFile("bad.jpg", c.contents(folder));
    try {
        auto decoder = OpenImageDecoder(path);
        ASSERT_FALSE(c.refusedAtOpening) << "opened a file that declares more than it holds";
        decoder->ReadRows([](int, const unsigned char*) {});
        FAIL() << "decoded without error";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        EXPECT_FALSE(error.IsTransient());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, BadFiles,
    ::testing::Values(
        BadFileCase{"empty", [](const TempFolder&) { return QByteArray(); }, ImageCodecError::Kind::Corrupt},
        BadFileCase{"text", [](const TempFolder&) { return QByteArray("just some words\n"); },
                    ImageCodecError::Kind::Unrecognised},
        BadFileCase{"jpeg_signature_only", [](const TempFolder&) { return QByteArray("\xFF\xD8\xFF", 3); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"jpeg_cut_in_half",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidJpeg(f);
                        return whole.left(whole.size() / 2);
                    },
                    ImageCodecError::Kind::Corrupt},
        // The decoder must not invent what is missing, whether or not an end marker follows.
        BadFileCase{"jpeg_cut_with_its_end_marker",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidJpeg(f);
                        const int codedData = JpegScanOffsets(whole).at(0);
                        return whole.left((codedData + whole.size()) / 2) + QByteArray("\xFF\xD9", 2);
                    },
                    ImageCodecError::Kind::Corrupt},
        // libjpeg warns of data it cannot place and goes on with blocks it makes up.
        BadFileCase{"jpeg_whose_restart_markers_come_out_of_order",
                    [](const TempFolder& f) {
                        const QByteArray jpeg = Jpeg64(f, [](TestJpegOptions& o) { o.restartInterval = 1; });
                        QByteArray misnumbered = jpeg;
                        const int first = jpeg.indexOf(QByteArray("\xFF\xD0", 2), JpegScanOffsets(jpeg).at(0));
                        return misnumbered.replace(first, 2, QByteArray("\xFF\xD3", 2));
                    },
                    ImageCodecError::Kind::Corrupt},
        // Coded data decoded as it was not coded leaves much of itself unread after the
        // blocks the header asks for, which libjpeg passes over as stray bytes.
        BadFileCase{"jpeg_whose_header_lies_about_its_sampling",
                    [](const TempFolder& f) {
                        const QByteArray jpeg = Jpeg64(f, [](TestJpegOptions& o) { o.fullSizeColour = true; });
                        return WithJpegFrameHeaderByte(jpeg, 14, 0x22);
                    },
                    ImageCodecError::Kind::Corrupt},
        // As a copy cut short leaves a file whose space was set aside whole: the zeros after
        // the cut decode to blocks of grey, and many are left over beyond them.
        BadFileCase{"jpeg_cut_and_filled_up_with_zeros",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidJpeg(f);
                        const int cut = (JpegScanOffsets(whole).at(0) + whole.size()) / 2;
                        return whole.left(cut) + QByteArray(4096, '\0');
                    },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"jpeg_of_huffman_codes_whose_header_says_arithmetic",
                    [](const TempFolder& f) { return WithJpegFrameHeaderByte(ValidJpeg(f), 1, 0xC9); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"progressive_jpeg_whose_header_says_sequential_and_arithmetic",
                    [](const TempFolder& f) { return WithJpegFrameHeaderByte(ValidProgressiveJpeg(f), 1, 0xC9); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"progressive_jpeg_cut_between_scans",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidProgressiveJpeg(f);
                        return whole.left(JpegScanOffsets(whole).at(3));
                    },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"progressive_jpeg_cut_inside_a_scan",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidProgressiveJpeg(f);
                        return whole.left(JpegScanOffsets(whole).at(1) + 30);
                    },
                    ImageCodecError::Kind::Corrupt},
        // Each scan is a pass over the whole picture: thousands keep a decoder busy for minutes.
        BadFileCase{"progressive_jpeg_of_101_scans", [](const TempFolder& f) { return JpegInScans(f, 101); },
                    ImageCodecError::Kind::TooLarge},
        BadFileCase{"progressive_rgb_jpeg_of_2090_scans", [](const TempFolder& f) { return JpegInScans(f, 2090, 3); },
                    ImageCodecError::Kind::TooLarge},
        BadFileCase{"jpeg_declaring_65500_pixels_a_side",
                    [](const TempFolder& f) { return WithDeclaredJpegSize(ValidJpeg(f), 65500, 65500); },
                    ImageCodecError::Kind::TooLarge, true},
        // Arithmetic coding spends next to nothing on a flat picture, but a picture larger than
        // the largest photos needs some data: libjpeg would invent it, after allocating it whole.
        // It is refused as its rows are asked for, after what its size takes has been judged.
        BadFileCase{"arithmetic_jpeg_declaring_22000_pixels_a_side",
                    [](const TempFolder& f) { return ArithmeticJpegDeclaring(f, false, 22000, 22000); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"progressive_arithmetic_jpeg_declaring_22000_pixels_a_side",
                    [](const TempFolder& f) { return ArithmeticJpegDeclaring(f, true, 22000, 22000); },
                    ImageCodecError::Kind::Corrupt},
        // Bytes after the end marker are no data: the arithmetic decoder reads zeros there.
        BadFileCase{"arithmetic_jpeg_declaring_22000_pixels_a_side_padded_after_its_end",
                    [](const TempFolder& f) {
                        return ArithmeticJpegDeclaring(f, true, 22000, 22000) + QByteArray(400000, '\0');
                    },
                    ImageCodecError::Kind::Corrupt},
        // Metadata does not count as picture data, however much of it there is.
        BadFileCase{"jpeg_declaring_1600_pixels_a_side_padded_with_comments",
                    [](const TempFolder& f) {
                        const QByteArray comment = QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFD, 'c');
                        return WithDeclaredJpegSize(ValidJpeg(f), 1600, 1600).insert(2, comment.repeated(8));
                    },
                    ImageCodecError::Kind::Corrupt, true},
        // Only the coded data in scans counts: an arithmetic scan of no data at all makes up
        // every block, however many comments or restart markers surround it.
        BadFileCase{"arithmetic_jpeg_declaring_12000_pixels_a_side_whose_scan_holds_comments",
                    [](const TempFolder& f) { return EmptyArithmeticScan(f, 12000, 12000, JpegComment(60000)); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"arithmetic_jpeg_declaring_12000_pixels_a_side_whose_scan_holds_restart_markers",
                    [](const TempFolder& f) { return EmptyArithmeticScan(f, 12000, 12000, RestartMarkers(30000)); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"jpeg_declaring_1600_pixels_a_side_padded_with_comments_after_its_scan",
                    [](const TempFolder& f) {
                        const QByteArray jpeg = WithDeclaredJpegSize(ValidJpeg(f), 1600, 1600);
                        return jpeg.left(jpeg.size() - 2) + JpegComment(0xFFFD).repeated(8) + jpeg.right(2);
                    },
                    ImageCodecError::Kind::Corrupt, true},
        // A component whose scan never came would be decoded as if its blocks were all zero.
        BadFileCase{"jpeg_in_a_scan_per_component_cut_after_its_first_scan",
                    [](const TempFolder& f) {
                        const QByteArray whole = ScanPerComponentJpeg(f);
                        return whole.left(JpegScanOffsets(whole).at(1));
                    },
                    ImageCodecError::Kind::Corrupt, true},
        BadFileCase{"jpeg_in_a_scan_per_component_ended_after_its_second_scan",
                    [](const TempFolder& f) {
                        const QByteArray whole = ScanPerComponentJpeg(f);
                        return whole.left(JpegScanOffsets(whole).at(2)) + QByteArray("\xFF\xD9", 2);
                    },
                    ImageCodecError::Kind::Corrupt, true},
        // Each segment costs libjpeg's list of kept ones a walk over all before it.
        BadFileCase{"jpeg_of_2000_empty_app1_segments",
                    [](const TempFolder& f) { return WithEmptySegments(ValidJpeg(f), 0xE1, 2000); },
                    ImageCodecError::Kind::TooLarge, true},
        BadFileCase{"jpeg_of_2000_empty_app2_segments",
                    [](const TempFolder& f) { return WithEmptySegments(ValidJpeg(f), 0xE2, 2000); },
                    ImageCodecError::Kind::TooLarge, true},
        BadFileCase{"jpeg_of_2000_comments_after_stray_bytes",
                    [](const TempFolder& f) {
                        // libjpeg passes over bytes that are no marker, and so must what counts.
                        const QByteArray jpeg = ValidJpeg(f);
                        const int afterJfif = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
                        return jpeg.left(afterJfif) + "stray" + EmptySegments(0xFE, 2000) + jpeg.mid(afterJfif);
                    },
                    ImageCodecError::Kind::TooLarge, true},
        BadFileCase{"jpeg_declaring_1600_megapixels_with_the_data_for_them",
                    [](const TempFolder& f) {
                        WritePixelBombJpeg(f.filePath("bomb.jpg"), 40000, 40000);
                        return ReadFileBytes(f.filePath("bomb.jpg"));
                    },
                    ImageCodecError::Kind::TooLarge, true},
        BadFileCase{"tiff_declaring_1600_megapixels_with_the_data_for_them",
                    [](const TempFolder& f) {
                        WritePixelBombTiff(f.filePath("bomb.tif"), 40000, 40000);
                        return ReadFileBytes(f.filePath("bomb.tif"));
                    },
                    ImageCodecError::Kind::TooLarge, true},
        BadFileCase{"tiff_header_only", [](const TempFolder& f) { return ValidTiff(f).left(8); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_strips_at_offset_0", [](const TempFolder& f) { return TiffWithStripsAt(f, 0); },
                    ImageCodecError::Kind::Corrupt, true},
        BadFileCase{"tiff_strips_inside_the_header", [](const TempFolder& f) { return TiffWithStripsAt(f, 4); },
                    ImageCodecError::Kind::Corrupt, true},
        BadFileCase{"tiff_strips_past_the_end", [](const TempFolder& f) { return TiffWithStripsAt(f, -1); },
                    ImageCodecError::Kind::Corrupt, true},
        BadFileCase{"tiff_declaring_67_million_pixels_a_row", WidePlanarTiff, ImageCodecError::Kind::Corrupt, true},
        // libjpeg makes up the rest of a JPEG strip whose data ends early, and libtiff only
        // warns; the other compressions fail in libtiff itself.
        BadFileCase{"tiff_jpeg_strips_ending_half_way",
                    [](const TempFolder& f) { return TiffWithStripsCutTo(f, COMPRESSION_JPEG, 0.5); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_jpeg_strips_ending_near_their_end",
                    [](const TempFolder& f) { return TiffWithStripsCutTo(f, COMPRESSION_JPEG, 0.9); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_lzw_strips_ending_half_way",
                    [](const TempFolder& f) { return TiffWithStripsCutTo(f, COMPRESSION_LZW, 0.5); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_deflate_strips_ending_half_way",
                    [](const TempFolder& f) { return TiffWithStripsCutTo(f, COMPRESSION_ADOBE_DEFLATE, 0.5); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_packbits_strips_ending_half_way",
                    [](const TempFolder& f) { return TiffWithStripsCutTo(f, COMPRESSION_PACKBITS, 0.5); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_strips_ending_half_way",
                    [](const TempFolder& f) { return TiffWithStripsCutTo(f, COMPRESSION_NONE, 0.5); },
                    ImageCodecError::Kind::Corrupt},
        // libtiff reads an uncompressed strip of a plane at the size its rows need, past
        // what the file says the strip holds: the bytes after it would be taken for pixels.
        BadFileCase{"tiff_planes_whose_last_uncompressed_strip_is_a_byte_short",
                    [](const TempFolder& f) {
                        std::vector<unsigned> counts(9, 4 * 16);
                        counts.back() -= 1;
                        return WithTiffTagValues(PlanarTiff(f, 8, COMPRESSION_NONE, 4), TIFFTAG_STRIPBYTECOUNTS,
                                                 counts);
                    },
                    ImageCodecError::Kind::Corrupt, true},
        BadFileCase{"tiff_cut_in_half",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidTiff(f);
                        return whole.left(whole.size() / 2);
                    },
                    ImageCodecError::Kind::Corrupt}), CaseName());

// A file that goes on far past what its picture could be coded in is refused once the scan
// of its structure has passed that, before libjpeg reads through the rest: here a sparse
// file's hole of half a gigabyte of zeros, which costs no disk, inside the scan's coded
// data (past the last block) or as stray bytes between the segments before the picture.
TEST(JpegDecoding, AFileFarLargerThanItsPictureIsRefused)
{
    constexpr qint64 Hole = qint64(512) << 20;
    TempFolder folder;
    const QByteArray jpeg = ValidJpeg(folder);
    const int afterJfif = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    const struct
    {
        const char* name;
        int holeAt;
        const char* refusal;
    } cases[] = {
        {"in_the_coded_data", jpeg.size() - 2,
         "the JPEG file holds far more data than its 64 x 64 pixels could be coded in"},
        {"before_the_picture", afterJfif,
         "the JPEG file holds more bytes before its picture than cameras and editors write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath("holed.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(jpeg.left(c.holeAt)), c.holeAt);
        ASSERT_TRUE(file.resize(c.holeAt + Hole) && file.seek(c.holeAt + Hole));
        ASSERT_EQ(file.write(jpeg.mid(c.holeAt)), jpeg.size() - c.holeAt);
        file.close();
        ExpectOpenedOrRefused(file.fileName(), c.refusal, ImageCodecError::Kind::TooLarge, [](ImageDecoder&) {});
    }
}

// libtiff reads every value of a TIFF's first directory as it opens the file: one far
// larger than the picture's (here an XMP tag of 200 MB for 8 x 6 pixels, all of them zeros in
// a sparse file's hole) is refused before libtiff reads it.
TEST(TiffDecoding, ADirectoryOfValuesFarLargerThanItsPictureIsRefused)
{
    constexpr quint32 ValueBytes = 200u << 20;
    TempFolder folder;
    TestTiffOptions options;
    options.xmp = "<?xpacket?>";
    WriteTestTiff(folder.filePath("small.tif"), options);
    QByteArray tiff = ReadFileBytes(folder.filePath("small.tif"));
    const auto put = [&tiff](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            tiff[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    const auto word = [&tiff](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | uchar(tiff[at + i]);
        return value;
    };
    ASSERT_EQ(tiff.left(2), "II");
    const int directory = int(word(4, 4));
    int xmpEntry = -1;
    for (int e = 0; e < int(word(directory, 2)); ++e)
        if (word(directory + 2 + 12 * e, 2) == TIFFTAG_XMLPACKET)
            xmpEntry = directory + 2 + 12 * e;
    ASSERT_GE(xmpEntry, 0);
    put(xmpEntry + 4, ValueBytes);
    put(xmpEntry + 8, quint32(tiff.size()));

    QFile file(folder.filePath("holed.tif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(tiff), tiff.size());
    ASSERT_TRUE(file.resize(tiff.size() + qint64(ValueBytes)));
    file.close();
    ExpectOpenedOrRefused(file.fileName(),
                          "the TIFF file's first directory holds 200 MB of values, far more than its 8 x 6 pixels carry",
                          ImageCodecError::Kind::TooLarge, [](ImageDecoder&) {});
}

// The picture lies in a TIFF's first directory; the chain after it is walked once, to a
// bound, and not at all once the flag is set: here a million empty directories (6 MB),
// which libtiff's own count walked for 19 s, and a chain that comes round to its start.
TEST(TiffDecoding, TheChainOfDirectoriesIsWalkedToItsBoundAndStopsWhenCancelled)
{
    TempFolder folder;
    TestTiffOptions options;
    WriteTestTiff(folder.filePath("small.tif"), options);
    const QByteArray small = ReadFileBytes(folder.filePath("small.tif"));
    ASSERT_EQ(small.left(2), "II");
    const auto word = [](const QByteArray& bytes, int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | uchar(bytes[at + i]);
        return value;
    };
    const auto littleEndian = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // Empty directories (a count of 0 and the next one's place) after the first, the last
    // leading to the one at loopTo (0 for none).
    const auto chained = [&](int count, int loopTo) {
        QByteArray tiff = small;
        const int first = int(word(tiff, 4));
        const int nextField = first + 2 + 12 * (uchar(tiff[first]) | uchar(tiff[first + 1]) << 8);
        tiff.replace(nextField, 4, littleEndian(quint32(tiff.size()), 4));
        QByteArray chain;
        chain.reserve(6 * count);
        for (int d = 0; d < count; ++d) {
            const int here = tiff.size() + chain.size();
            chain += littleEndian(0, 2) + littleEndian(quint32(d + 1 < count ? here + 6 : loopTo), 4);
        }
        return tiff + chain;
    };
    const struct
    {
        const char* name;
        QByteArray file;
        int frames;
    } cases[] = {
        {"three", chained(2, 0), 3},
        {"a_million_empty", chained(1'000'000, 0), TiffDirectoryScan::MostDirectories},
        {"coming_round_to_the_first", chained(5, int(word(small, 4))), TiffDirectoryScan::MostDirectories},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile("chain.tif", c.file);
        const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(path);
        EXPECT_EQ(decoder->FrameCount(), c.frames);
        EXPECT_EQ(DecodeSamples(*decoder), ExpectedSamples(options.width, options.height, 3, 8));
        const std::atomic<bool> cancel{true};
        try {
            OpenImageDecoder(path, &cancel);
            ADD_FAILURE() << "opened";
        } catch (const ImageCodecError& error) {
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::Cancelled) << error.what();
        }
    }
}

// The decoder reads ahead of the rows it returns, so a file without its end marker reaches
// the end of the file while the last rows are decoded, with all their data read.
TEST(JpegDecoding, AFileMissingOnlyItsEndMarkerDecodesEveryPixel)
{
    TempFolder folder;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray whole = progressive ? ValidProgressiveJpeg(folder) : ValidJpeg(folder);
        ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
        const QString complete = folder.writeFile("complete.jpg", whole);
        const QString unended = folder.writeFile("unended.jpg", whole.left(whole.size() - 2));
        EXPECT_EQ(DecodeSamples(*OpenImageDecoder(unended)), DecodeSamples(*OpenImageDecoder(complete)));
    }
}

// A progressive photo whose last scans are gone, its end marker kept, still holds a whole
// picture of every component, only without its finest detail: it opens and says so, judged
// from its scans before it is decoded. Without its end marker too, it has ended early and is
// refused, as before.
TEST(JpegDecoding, AProgressivePhotoMissingItsLastScansOpensAndSaysSo)
{
    TempFolder folder;
    const QByteArray whole = ValidProgressiveJpeg(folder);
    const std::vector<int> scans = JpegScanOffsets(whole);
    // libjpeg's usual colour script: the DC of every component, then the brightness's first AC
    // band, ... and the brightness's last bit of AC last.
    ASSERT_EQ(scans.size(), 10u);
    const QByteArray end("\xFF\xD9", 2);
    const QString partial = "holds only part of its detail: its last scans are missing";
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* refusal; // null: opens
        QStringList notes;
    } cases[] = {
        {"whole", whole, nullptr, {}},
        {"without_its_last_scan", whole.left(scans[9]) + end, nullptr, {partial}},
        {"without_its_last_two_scans", whole.left(scans[8]) + end, nullptr, {partial}},
        {"without_every_scan_after_the_first_ac_scan", whole.left(scans[2]) + end, nullptr, {partial}},
        {"without_its_last_scan_and_its_end_marker", whole.left(scans[9]), "the JPEG data ends early", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOpenedOrRefused(folder.writeFile("photo.jpg", c.bytes), c.refusal, ImageCodecError::Kind::Corrupt,
                              [&c](ImageDecoder& decoder) {
                                  EXPECT_EQ(decoder.PictureNotes(), c.notes);
                                  EXPECT_EQ(DecodeSamples(decoder).size(), 64u * 64u * 3u);
                              });
    }
}

// A complete progressive file carries the same coefficients as a baseline one, however
// many scans it takes to send them, up to the bound.
TEST(JpegDecoding, ProgressiveFilesUpToTheScanBoundDecodeAsTheirBaselineDoes)
{
    TempFolder folder;
    const struct
    {
        int components;
        int scans;
    } cases[] = {{1, 2}, {1, 10}, {1, 100}, {3, 4}, {3, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 components, %2 scans").arg(c.components).arg(c.scans).toStdString());
        TestJpegOptions options;
        options.width = 16;
        options.components = c.components;
        WriteTestJpeg(folder.filePath("baseline.jpg"), options);
        const QString path = folder.writeFile("progressive.jpg", JpegInScans(folder, c.scans, c.components));
        ASSERT_EQ(JpegScanOffsets(ReadFileBytes(path)).size(), size_t(c.scans));
        EXPECT_EQ(DecodeSamples(*OpenImageDecoder(path)),
                  DecodeSamples(*OpenImageDecoder(folder.filePath("baseline.jpg"))));
    }
}

// A progressive decoder holds the whole picture's coefficients, which the caller budgets
// for before decoding: 128 bytes a block, in whole groups of blocks at the frame's
// sampling (colour at half size both ways: a 16 x 16 group of four brightness blocks and
// one of each colour), so that a picture a pixel past a group costs a whole group more.
// Each scan passes over the blocks of its components, which tells the decoding's work
// before it starts: libjpeg's usual scans are six for grey, and ten for colour, two of
// which carry every component, four the brightness alone and two each colour.
TEST(JpegDecoding, TellsTheCoefficientBytesAProgressiveDecodeHoldsAndTheBlocksItsScansPassOver)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        int components;
        int width;
        int height;
        bool progressive;
        std::uint64_t bytes;
        std::int64_t scannedBlocks;
    } cases[] = {
        {"grey_16x16", 1, 16, 16, true, 4 * 128, 6 * 4},
        {"colour_32x16", 3, 32, 16, true, 2 * (4 + 1 + 1) * 128, 2 * 12 + 4 * 8 + 2 * 2 * 2},
        {"colour_33x17", 3, 33, 17, true, 3 * 2 * (4 + 1 + 1) * 128, 2 * 36 + 4 * 24 + 2 * 2 * 6},
        {"baseline_colour_33x17", 3, 33, 17, false, 0, 36},
        // A first scan that leaves components for later makes libjpeg keep every block too.
        {"scan_per_component_colour_33x17", 3, 33, 17, false, 3 * 2 * (4 + 1 + 1) * 128, 36},
        {"scan_per_component_grey_16x16", 1, 16, 16, false, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestJpegOptions options;
        options.components = c.components;
        options.width = c.width;
        options.height = c.height;
        options.progressive = c.progressive;
        options.scanPerComponent = !c.progressive && QByteArray(c.name).startsWith("scan_per_component");
        WriteTestJpeg(folder.filePath("photo.jpg"), options);
        JpegDecoder decoder(OpenRegularFile(folder.filePath("photo.jpg")), nullptr);
        EXPECT_EQ(decoder.WholePictureBytes(), c.bytes);
        EXPECT_EQ(decoder.ScannedBlocks(), c.scannedBlocks);
    }
}

QByteArray ValidPlanarTiff(const TempFolder& folder)
{
    return PlanarTiff(folder, 8, COMPRESSION_LZW, 4);
}

// A flag set before decoding or by another thread while it runs stops the decoder at its
// next scan or row, whatever the file's format and layout (a TIFF's strips of several rows
// too); here the row sink sets it, as another thread may at any moment.
TEST(ImageDecoderReading, StopsWhenItsCancelFlagIsSet)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        QByteArray (*contents)(const TempFolder&);
        int rowThatSetsTheFlag; // -1: set before decoding
    };
    const Case cases[] = {
        {"baseline_before", ValidJpeg, -1},
        {"baseline_while_rows_arrive", ValidJpeg, 3},
        {"progressive_before", ValidProgressiveJpeg, -1},
        {"progressive_while_rows_arrive", ValidProgressiveJpeg, 3},
        {"tiff_before", ValidTiff, -1},
        {"tiff_while_rows_arrive", ValidTiff, 3},
        {"planar_tiff_while_rows_of_a_strip_arrive", ValidPlanarTiff, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = OpenImageDecoder(folder.writeFile("photo", c.contents(folder)));
        std::atomic<bool> cancel{false};
        decoder->SetCancelFlag(&cancel);
        ExpectCancelledAfterRow(*decoder, cancel, c.rowThatSetsTheFlag);
    }
}

// Sound files of the coding and metadata the bounds above look at open and decode whole.
TEST(JpegDecoding, ArithmeticCodingAndManyButBoundedSegmentsDecode)
{
    TempFolder folder;
    TestJpegOptions options;
    options.width = 64;
    options.height = 64;
    options.exif = TestExifBlock(300, 300, 2, false);
    WriteTestJpeg(folder.filePath("exif.jpg"), options);
    const QByteArray withExif = ReadFileBytes(folder.filePath("exif.jpg"));
    const struct
    {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"arithmetic", ArithmeticJpegDeclaring(folder, false, 64, 64)},
        {"progressive_arithmetic", ArithmeticJpegDeclaring(folder, true, 64, 64)},
        {"900_app1_segments_before_the_exif_block", WithEmptySegments(withExif, 0xE1, 900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = OpenImageDecoder(folder.writeFile("photo.jpg", c.contents));
        int rows = 0;
        decoder->ReadRows([&](int, const unsigned char*) { ++rows; });
        EXPECT_EQ(rows, 64);
    }
    auto decoder = OpenImageDecoder(folder.filePath("photo.jpg"));
    EXPECT_EQ(decoder->ExifBlock(), options.exif);
    EXPECT_DOUBLE_EQ(decoder->ResolutionX(), 300.0);
}

// Arithmetic coding spends next to nothing on a flat picture (three bytes of data on a
// megapixel of grey): such a file of a photo's size is read whole, every sample the flat
// value.
TEST(JpegDecoding, FlatArithmeticCodedPicturesAreReadWhole)
{
    TempFolder folder;
    const auto flat = [&folder](int components, int width, int height, bool progressive) {
        TestJpegOptions options;
        options.components = components;
        options.width = width;
        options.height = height;
        options.arithmetic = true;
        options.progressive = progressive;
        options.flatSample = 77;
        WriteTestJpeg(folder.filePath("flat.jpg"), options);
        return ReadFileBytes(folder.filePath("flat.jpg"));
    };
    const struct
    {
        const char* name;
        QByteArray contents;
        unsigned sample;
    } cases[] = {
        {"grey_1024x1024", flat(1, 1024, 1024, false), 77},
        {"colour_640x480", flat(3, 640, 480, false), 77},
        {"progressive_colour_800x600", flat(3, 800, 600, true), 77},
        {"colour_4000x3000", flat(3, 4000, 3000, false), 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.contents.size(), 70000);
        std::unique_ptr<ImageDecoder> decoder;
        try {
            decoder = OpenImageDecoder(folder.writeFile("photo.jpg", c.contents));
        } catch (const ImageCodecError& error) {
            FAIL() << error.what();
        }
        const std::vector<unsigned> samples = DecodeSamples(*decoder);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), c.sample);
        EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), c.sample);
    }
}

// What decoding takes is judged from the file's structure before a pixel is decoded, for
// a photo as for a texture: the blocks its scans pass over, and its coded data at its
// coding's rate, arithmetic coding's many times Huffman's, and a progressive scan's that
// refines coefficients twice a first scan's. A file that takes far more than a photo of its
// size is refused with what takes it; the same bytes Huffman-coded in a first scan, or a
// picture the scans pass over a photo's number of times, open.
TEST(JpegDecoding, FilesTakingFarLongerThanAPhotoOfTheirSizeAreRefusedFromTheirHeader)
{
    TempFolder folder;
    // The picture declaring width x height, with count bytes of data (0x55) at the end of its
    // last scan: only the file's size gives it away.
    const auto declaring = [](const QByteArray& jpeg, int width, int height, int count) {
        QByteArray bytes = WithDeclaredJpegSize(jpeg, width, height);
        return bytes.insert(bytes.size() - 2, QByteArray(count, '\x55'));
    };
    const QByteArray huffman = ValidJpeg(folder);
    // libjpeg's usual progressive scans end with one refining the brightness's last bit.
    const QByteArray progressive = ValidProgressiveJpeg(folder);
    const QByteArray arithmetic = ArithmeticJpegDeclaring(folder, false, 64, 64);
    const struct
    {
        const char* name;
        QByteArray contents;
        const char* refusal; // null: opens
    } cases[] = {
        {"huffman_13_mb_for_1000x1000", declaring(huffman, 1000, 1000, 13'000'000), nullptr},
        {"huffman_39_mb_for_1000x1000", declaring(huffman, 1000, 1000, 39'000'000), nullptr},
        {"progressive_13_mb_refining_for_1000x1000", declaring(progressive, 1000, 1000, 13'000'000), nullptr},
        {"progressive_39_mb_refining_for_1000x1000", declaring(progressive, 1000, 1000, 39'000'000),
         "the JPEG file would take far longer to decode than any photo of its 1000 x 1000 pixels: its 39 MB of "
         "data, 39 MB of it in scans refining what earlier ones sent, decoded in scans that pass over 127008 "
         "blocks of pixels in all"},
        {"arithmetic_3_mb_for_1000x1000", declaring(arithmetic, 1000, 1000, 3'000'000), nullptr},
        {"arithmetic_13_mb_for_1000x1000", declaring(arithmetic, 1000, 1000, 13'000'000),
         "the JPEG file would take far longer to decode than any photo of its 1000 x 1000 pixels: its 13 MB of "
         "arithmetic-coded data decoded in scans that pass over 23814 blocks of pixels in all"},
        // A hundred scans over a large photo pass over every block a hundred times.
        {"100_scans_over_6000x4000", declaring(JpegInScans(folder, 100), 6000, 4000, 100'000),
         "the JPEG file would take far longer to decode than any photo of its 6000 x 4000 pixels: its 100 KB of "
         "data decoded in scans that pass over 37500000 blocks of pixels in all"},
        {"10_scans_over_6000x4000", declaring(JpegInScans(folder, 10), 6000, 4000, 100'000), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOpenedOrRefused(folder.writeFile("photo.jpg", c.contents), c.refusal, ImageCodecError::Kind::TooLarge,
                              [](ImageDecoder&) {});
    }
}

// Arithmetic decoding costs about as much for each decision it makes whether or not the
// decision costs the data a bit: blocks of the same large coefficients cost it thousands
// of decisions for a few bytes, far more than a photo's blocks. They are counted as the
// blocks come out, and the decoding stops once they pass what is left of the allowance;
// a photo of the same size within the same allowance is read whole.
TEST(JpegDecoding, ArithmeticDecodingStopsOnceItsBlocksTakeMoreThanAllowed)
{
    TempFolder folder;
    const auto options = [](int components, bool progressive) {
        TestJpegOptions made;
        made.width = made.height = 256;
        made.components = components;
        made.progressive = progressive;
        made.arithmetic = true;
        made.fullSizeColour = true;
        return made;
    };
    const struct
    {
        const char* name;
        TestJpegOptions options;
        bool dense;
    } cases[] = {
        {"photo_grey", options(1, false), false},
        {"photo_colour_progressive", options(3, true), false},
        {"dense_grey", options(1, false), true},
        {"dense_colour", options(3, false), true},
        {"dense_colour_progressive", options(3, true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".jpg");
        if (c.dense)
            WriteDenseArithmeticJpeg(path, c.options);
        else
            WriteTestJpeg(path, c.options);
        JpegDecoder decoder(OpenRegularFile(path), nullptr);
        // Twelve blocks' work a block for the decisions: a few hundred a block.
        const qint64 blocks = qint64(c.options.components) * (256 / 8) * (256 / 8);
        decoder.LimitReadingWork(decoder.ReadingWork() + 12 * blocks, "a test allows");
        try {
            decoder.ReadRows([](int, const unsigned char*) {});
            EXPECT_FALSE(c.dense) << "read whole";
        } catch (const ImageCodecError& error) {
            EXPECT_TRUE(c.dense) << error.what();
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::TooLarge);
            EXPECT_STREQ(error.what(), "the JPEG file would take far longer to decode than a test allows: its "
                                       "arithmetic-coded data packs far more work into each byte than a photo's does");
        }
    }
}

// The most stored bytes of one strip in the file: libtiff holds a strip's while it decodes
// them, as much as the picture itself for a picture of one strip stored uncompressed.
std::uint64_t LargestStoredStrip(const QByteArray& tiff)
{
    const std::vector<unsigned> counts = TiffTagValues(tiff, TIFFTAG_STRIPBYTECOUNTS);
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

// A picture stored in planes is read a strip of every plane at a time, each whole: what the
// memory for the photo is judged by counts them, as much as the picture itself where each
// plane is one strip, and the stored bytes of the largest strip, which libtiff holds while
// it decodes it (they went uncounted).
TEST(TiffDecoding, TellsTheBytesTheStripsOfEveryPlaneHoldWhileDecoding)
{
    const struct
    {
        const char* name;
        bool planar;
        int bits;
        int rowsPerStrip;
        std::uint64_t bytes;
    } cases[] = {
        {"interleaved", false, 16, 12, 0},
        {"planes_in_strips_of_4_rows", true, 8, 4, 3 * 4 * 16},
        {"planes_in_one_strip_each", true, 16, 12, 3 * 12 * 16 * 2},
        {"planes_of_one_strip_declaring_more_rows_than_the_picture", true, 16, 1000, 3 * 12 * 16 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTiffOptions options = Tiff(c.bits, COMPRESSION_LZW, c.planar);
        options.width = 16;
        options.height = 12;
        options.rowsPerStrip = c.rowsPerStrip;
        WriteTestTiff(folder.filePath("photo.tif"), options);
        const auto decoder = OpenImageDecoder(folder.filePath("photo.tif"));
        EXPECT_EQ(decoder->WholePictureBytes(), c.bytes + LargestStoredStrip(ReadFileBytes(folder.filePath("photo.tif"))));
        EXPECT_EQ(DecodeSamples(*decoder), ExpectedSamples(16, 12, 3, c.bits));
    }
}

// A JPEG-compressed TIFF of one strip of width x height whose data is a JPEG of the same
// size written by the JPEG fixture with the options change makes.
QByteArray TiffOfOneJpegStrip(const TempFolder& folder, int width, int height,
                              const std::function<void(TestJpegOptions&)>& change)
{
    TestTiffOptions options = Tiff(8, COMPRESSION_JPEG, false, 3, PHOTOMETRIC_YCBCR);
    options.width = width;
    options.height = height;
    options.rowsPerStrip = height;
    WriteTestTiff(folder.filePath("strip.tif"), options);
    TestJpegOptions strip;
    strip.width = width;
    strip.height = height;
    strip.jfifHeader = false;
    change(strip);
    WriteTestJpeg(folder.filePath("strip.jpg"), strip);
    const QByteArray jpeg = ReadFileBytes(folder.filePath("strip.jpg"));
    QByteArray tiff = ReadFileBytes(folder.filePath("strip.tif"));
    const auto at = static_cast<unsigned>(tiff.size());
    tiff += jpeg;
    tiff = WithTiffTagValues(tiff, TIFFTAG_STRIPOFFSETS, {at});
    return WithTiffTagValues(tiff, TIFFTAG_STRIPBYTECOUNTS, {static_cast<unsigned>(jpeg.size())});
}

// libtiff hands a JPEG-compressed TIFF's strips to libjpeg past the JPEG reader's judgment
// of their cost: strips coded arithmetically, which no camera or editor writes, are refused
// at opening wherever their frame header lies among the strip's segments (behind stray
// bytes, or behind many segments); Huffman-coded ones are read.
TEST(TiffDecoding, JpegStripsCodedArithmeticallyAreRefusedAtOpening)
{
    TempFolder folder;
    TestTiffOptions options = Tiff(8, COMPRESSION_JPEG);
    options.width = 16;
    options.height = 16;
    options.rowsPerStrip = 8;
    WriteTestTiff(folder.filePath("jpeg.tif"), options);
    const QByteArray huffman = ReadFileBytes(folder.filePath("jpeg.tif"));
    ASSERT_EQ(huffman.count(QByteArray("\xFF\xC0", 2)), 2);
    // Each strip's frame marked arithmetic (SOF9), its data left as it was.
    QByteArray marked = huffman;
    marked.replace(QByteArray("\xFF\xC0", 2), QByteArray("\xFF\xC9", 2));
    const auto arithmetic = [&folder](const QByteArray& beforeTheFrame) {
        const QByteArray tiff =
            TiffOfOneJpegStrip(folder, 16, 16, [](TestJpegOptions& strip) { strip.arithmetic = true; });
        const QByteArray strip = TiffStripBytes(tiff, 0);
        return WithTiffStripReplaced(tiff, 0, strip.left(2) + beforeTheFrame + strip.mid(2));
    };
    const QString refusal = "the TIFF's pixels are stored as arithmetic-coded JPEG data, which is not read inside a TIFF";
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"huffman", huffman, true},
        {"marked_arithmetic", marked, false},
        {"arithmetic", arithmetic(QByteArray()), false},
        {"arithmetic_behind_seven_stray_bytes", arithmetic("strays!"), false},
        {"arithmetic_behind_64_comments", arithmetic(JpegComment(10).repeated(64)), false},
        {"arithmetic_behind_stray_bytes_and_900_comments", arithmetic("x" + JpegComment(1).repeated(900)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOpenedOrRefused(folder.writeFile("photo.tif", c.bytes), c.opens ? nullptr : qPrintable(refusal),
                              ImageCodecError::Kind::Unsupported, [](ImageDecoder& decoder) {
                                  int rows = 0;
                                  decoder.ReadRows([&rows](int, const unsigned char*) { ++rows; });
                                  EXPECT_EQ(rows, 16);
                              });
    }
}

// A strip of JPEG data is decoded whole, from the bytes that were judged; libtiff hands a
// strip of JPEG data in more than one scan (progressive, or a scan for each component) to
// libjpeg, which holds the coefficients of the whole strip until its last scan besides: what
// the memory for the photo is judged by counts the decoded strip (its rows of every sample),
// and the coefficients at most two bytes a sample of every channel in whole groups of 16 x 16
// pixels, and the strip's stored bytes, which the reader hands libtiff.
TEST(TiffDecoding, TellsTheCoefficientBytesAStripOfJpegDataInSeveralScansHolds)
{
    constexpr std::uint64_t DecodedStrip = 40 * 24 * 3;
    const struct
    {
        const char* name;
        std::function<void(TestJpegOptions&)> change;
        std::uint64_t bytes;
    } cases[] = {
        {"baseline", [](TestJpegOptions&) {}, DecodedStrip},
        {"progressive", [](TestJpegOptions& o) { o.progressive = true; }, DecodedStrip + 3 * 48 * 32 * 2},
        {"scan_per_component", [](TestJpegOptions& o) { o.scanPerComponent = true; },
         DecodedStrip + 3 * 48 * 32 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QByteArray tiff = TiffOfOneJpegStrip(folder, 40, 24, c.change);
        const auto decoder = OpenImageDecoder(folder.writeFile("photo.tif", tiff));
        EXPECT_EQ(decoder->WholePictureBytes(), c.bytes + LargestStoredStrip(tiff));
        int rows = 0;
        unsigned topLeftRed = 0;
        decoder->ReadRows([&](int y, const unsigned char* row) {
            topLeftRed = y == 0 ? row[0] : topLeftRed;
            ++rows;
        });
        EXPECT_EQ(rows, 24);
        EXPECT_NEAR(topLeftRed, TestJpegSample(0, 0, 0, 40, 24), 4u);
    }
}

// YCbCr is read where libjpeg turns it into RGB: JPEG-compressed, each pixel's samples
// together. Stored in planes, each is a grey JPEG of its own, whose brightness and colour
// differences would come out as red, green and blue; such a file is refused.
TEST(TiffDecoding, YCbCrIsReadAsRgbFromInterleavedJpegDataAndRefusedInPlanes)
{
    const struct
    {
        const char* name;
        bool planar;
        int subsampling;
    } cases[] = {{"interleaved_colour_at_every_pixel", false, 1},
                 {"interleaved_colour_every_second_pixel", false, 2},
                 {"planes_colour_at_every_pixel", true, 1},
                 {"planes_colour_every_second_pixel", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTiffOptions options = Tiff(8, COMPRESSION_JPEG, c.planar, 3, PHOTOMETRIC_YCBCR);
        options.width = 16;
        options.height = 16;
        options.rowsPerStrip = 16;
        options.ycbcrSubsampling = c.subsampling;
        // A flat orange: far from grey in both colour differences.
        for (int i = 0; i < options.width * options.height; ++i)
            options.samples.insert(options.samples.end(), {230u, 140u, 30u});
        WriteTestTiff(folder.filePath("ycbcr.tif"), options);
        ExpectOpenedOrRefused(folder.filePath("ycbcr.tif"),
                              c.planar ? "YCbCr TIFF images stored in planes are not read" : nullptr,
                              ImageCodecError::Kind::Unsupported, [](ImageDecoder& decoder) {
                                  EXPECT_EQ(decoder.Format(), (PixelFormat{PixelFormat::Model::Rgb, 3, 8}));
                                  const std::vector<unsigned> samples = DecodeSamples(decoder);
                                  ASSERT_EQ(samples.size(), 16u * 16u * 3u);
                                  for (std::size_t i = 0; i < samples.size(); i += 3) {
                                      ASSERT_NEAR(samples[i], 230u, 4u) << "pixel " << i / 3;
                                      ASSERT_NEAR(samples[i + 1], 140u, 4u) << "pixel " << i / 3;
                                      ASSERT_NEAR(samples[i + 2], 30u, 4u) << "pixel " << i / 3;
                                  }
                              });
    }
}

// Samples of other than 8 bits (12-bit photos from scanners and some cameras) are named
// in plain words before libjpeg reads the file, which would refuse them in its own.
TEST(JpegDecoding, PhotosOfOtherThanEightBitSamplesAreRefusedInPlainWords)
{
    TempFolder folder;
    QByteArray jpeg = ValidJpeg(folder);
    const int frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (const int precision : {12, 16}) {
        SCOPED_TRACE(precision);
        jpeg[frame + 4] = char(precision);
        ExpectOpenedOrRefused(folder.writeFile("deep.jpg", jpeg),
                              precision == 12 ? "the file is a JPEG of 12-bit samples, and only JPEG files of "
                                                "8-bit samples can be read"
                                              : "the file is a JPEG of 16-bit samples, and only JPEG files of "
                                                "8-bit samples can be read",
                              ImageCodecError::Kind::Unsupported, [](ImageDecoder&) {});
    }
}

// Lossless and hierarchical JPEGs (which scanners and medical and archival programs write)
// are named in plain words, decided from the frame's marker and a DHP segment before
// libjpeg reads the file, which would refuse them in its own; a lossless file's deeper
// samples do not hide what it is.
TEST(JpegDecoding, LosslessAndHierarchicalFilesAreRefusedInPlainWords)
{
    TempFolder folder;
    const QByteArray jpeg = ValidJpeg(folder);
    const int frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    const auto marked = [&jpeg, frame](unsigned char marker, int precision = 8) {
        QByteArray changed = jpeg;
        changed[frame + 1] = char(marker);
        changed[frame + 4] = char(precision);
        return changed;
    };
    // A DHP segment before the frame: the same payload as a frame header.
    const int frameLength = (uchar(jpeg[frame + 2]) << 8) | uchar(jpeg[frame + 3]);
    QByteArray hierarchicalHeader = jpeg.mid(frame, 2 + frameLength);
    hierarchicalHeader[1] = char(0xDE);
    const QByteArray withDhp = QByteArray(jpeg).insert(frame, hierarchicalHeader);
    const char* const lossless = "the file is a lossless JPEG, which this program cannot read";
    const char* const hierarchical = "the file is a hierarchical JPEG (its picture stored at several sizes, each "
                                     "refining the last), which this program cannot read";
    const struct
    {
        const char* name;
        QByteArray contents;
        const char* refusal;
    } cases[] = {
        {"lossless_sof3", marked(0xC3), lossless},
        {"lossless_sof3_of_16_bit_samples", marked(0xC3, 16), lossless},
        {"lossless_arithmetic_sof11", marked(0xCB), lossless},
        {"differential_sof5", marked(0xC5), hierarchical},
        {"differential_progressive_sof6", marked(0xC6), hierarchical},
        {"differential_lossless_sof7", marked(0xC7), hierarchical},
        {"differential_arithmetic_sof13", marked(0xCD), hierarchical},
        {"differential_lossless_arithmetic_sof15", marked(0xCF, 12), hierarchical},
        {"dhp_before_a_baseline_frame", withDhp, hierarchical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOpenedOrRefused(folder.writeFile("photo.jpg", c.contents), c.refusal,
                              ImageCodecError::Kind::Unsupported, [](ImageDecoder&) {});
    }
}

// libjpeg reads a segment of a length under 2 (which counts the length's own two bytes) as
// empty where it skips segments (application data, comments) and refuses it where it
// reads one (tables, frame); either way the file is judged as libjpeg reads it.
TEST(JpegDecoding, SegmentLengthsUnderTwoAreReadAsLibjpegReadsThem)
{
    TempFolder folder;
    const QByteArray valid = ValidJpeg(folder);
    const std::vector<unsigned> expected = DecodeSamples(*OpenImageDecoder(folder.writeFile("valid.jpg", valid)));
    const struct
    {
        const char* name;
        QByteArray segment;
        const char* refusal; // null: decodes as the file without it
    } cases[] = {
        {"application_data_of_length_0", QByteArray("\xFF\xE1\x00\x00", 4), nullptr},
        {"application_data_of_length_1", QByteArray("\xFF\xE0\x00\x01", 4), nullptr},
        {"comment_of_length_0", QByteArray("\xFF\xFE\x00\x00", 4), nullptr},
        {"quantisation_table_of_length_0", QByteArray("\xFF\xDB\x00\x00", 4), "the JPEG file's header is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile("short.jpg", valid.left(2) + c.segment + valid.mid(2));
        ExpectOpenedOrRefused(path, c.refusal, ImageCodecError::Kind::Corrupt,
                              [&](ImageDecoder& decoder) { EXPECT_EQ(DecodeSamples(decoder), expected); });
    }
}

// What the scan judged (size, coding, sampling, components) is what libjpeg decodes, or
// the photo is refused: here the file is written over between the two reads, as another
// program may, with a picture of the same size and colours coded otherwise.
TEST(JpegDecoding, AFileChangedBetweenTheScanAndLibjpegsReadIsRefused)
{
    TempFolder folder;
    const QString path = folder.filePath("photo.jpg");
    const struct
    {
        const char* name;
        void (*change)(TestJpegOptions&);
    } cases[] = {
        {"the same file", [](TestJpegOptions&) {}},
        {"progressive", [](TestJpegOptions& o) { o.progressive = true; }},
        {"arithmetic", [](TestJpegOptions& o) { o.arithmetic = true; }},
        {"colour_at_full_size", [](TestJpegOptions& o) { o.fullSizeColour = true; }},
        {"a_scan_per_component", [](TestJpegOptions& o) { o.scanPerComponent = true; }},
    };
    static QByteArray replacement;
    JpegDecoderInternal::SetBetweenReads([](int descriptor) {
        ASSERT_EQ(::ftruncate(descriptor, 0), 0);
        ASSERT_EQ(::pwrite(descriptor, replacement.constData(), std::size_t(replacement.size()), 0),
                  ssize_t(replacement.size()));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replacement = Jpeg64(folder, c.change);
        folder.writeFile("photo.jpg", ValidJpeg(folder));
        const bool same = replacement == ReadFileBytes(path);
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        try {
            JpegDecoder decoder(descriptor, nullptr);
            EXPECT_TRUE(same) << "decoded a file other than the one judged";
        } catch (const ImageCodecError& error) {
            EXPECT_FALSE(same) << error.what();
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::Corrupt);
            EXPECT_TRUE(QByteArray(error.what()).startsWith("the file changed while it was read")) << error.what();
        }
    }
    JpegDecoderInternal::SetBetweenReads(nullptr);
}

// A progressive photo whose scans were judged whole, written over with the same photo
// without its last scans before libjpeg reads it, would be decoded without its finest detail
// and with no note: what libjpeg read is held to what was judged, and it is refused.
TEST(JpegDecoding, AProgressivePhotoThatLosesItsLastScansAfterItWasJudgedIsRefused)
{
    TempFolder folder;
    const QByteArray whole = ValidProgressiveJpeg(folder);
    static QByteArray replacement;
    replacement = whole.left(JpegScanOffsets(whole).back()) + QByteArray("\xFF\xD9", 2);
    JpegDecoderInternal::SetBetweenReads([](int descriptor) {
        ASSERT_EQ(::ftruncate(descriptor, 0), 0);
        ASSERT_EQ(::pwrite(descriptor, replacement.constData(), std::size_t(replacement.size()), 0),
                  ssize_t(replacement.size()));
    });
    const QString path = folder.writeFile("photo.jpg", whole);
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    try {
        JpegDecoder decoder(descriptor, nullptr);
        EXPECT_TRUE(decoder.PictureNotes().isEmpty());
        decoder.ReadRows([](int, const unsigned char*) {});
        ADD_FAILURE() << "decoded a file other than the one judged";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.kind(), ImageCodecError::Kind::Corrupt);
        EXPECT_STREQ(error.what(), "the file changed while it was read");
    }
    JpegDecoderInternal::SetBetweenReads(nullptr);
}

// The headers of a hostile file can take long to read: the flag is looked at from the
// first byte on.
TEST(JpegDecoding, OpeningStopsWhenTheCancelFlagIsSet)
{
    TempFolder folder;
    const std::atomic<bool> cancel{true};
    for (const QByteArray& contents : {ValidJpeg(folder), WithEmptySegments(ValidJpeg(folder), 0xE1, 900)}) {
        try {
            OpenImageDecoder(folder.writeFile("photo.jpg", contents), &cancel);
            FAIL() << "opened";
        } catch (const ImageCodecError& error) {
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::Cancelled) << error.what();
        }
    }
}

TEST(ImageDecoderOpening, AMissingFileCannotBeOpenedWithItsSystemError)
{
    TempFolder folder;
    try {
        OpenImageDecoder(folder.filePath("missing.jpg"));
        FAIL() << "opened a missing file";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.kind(), ImageCodecError::Kind::CannotOpen);
        EXPECT_EQ(error.code(), ENOENT);
    }
}

// The limit lies on the pixel count, from the header, for both formats alike; the message
// gives the size and the limit.
TEST(ImageDecoderOpening, PicturesOfUpTo500MegapixelsOpenAndLargerOnesAreRefused)
{
    ASSERT_EQ(ImageDecoder::MostPixels, 25000u * 20000u);
    const struct
    {
        const char* name;
        void (*write)(const QString&, int, int);
        int width;
        int height;
        const char* refusal;
    } cases[] = {
        {"jpeg at the limit", WritePixelBombJpeg, 25000, 20000, nullptr},
        {"jpeg a row above it", WritePixelBombJpeg, 25000, 20001,
         "the photo is 25000 x 20001 pixels (500 megapixels); photos of up to 500 megapixels are opened"},
        {"tiff at the limit", WritePixelBombTiff, 20000, 25000, nullptr},
        {"tiff far above it", WritePixelBombTiff, 40000, 40000,
         "the photo is 40000 x 40000 pixels (1600 megapixels); photos of up to 500 megapixels are opened"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath("photo");
        c.write(path, c.width, c.height);
        ExpectOpenedOrRefused(path, c.refusal, ImageCodecError::Kind::TooLarge,
                              [&c](ImageDecoder& decoder) { EXPECT_EQ(decoder.Width(), c.width); });
    }
}

// A named pipe opened for reading waits for a writer, forever: the open must not wait.
// Should it wait all the same, the pipe is opened from the other side after a few
// seconds, so that the test ends and fails.
TEST(ImageDecoderOpening, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    TempFolder folder;
    const QString pipe = folder.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct
    {
        QString path;
        const char* refusal;
    } cases[] = {{pipe, "the path names a named pipe, not a file"},
                 {QStringLiteral("/dev/zero"), "the path names a device, not a file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto opening = std::async(std::launch::async, [&c] { OpenImageDecoder(c.path); });
        if (opening.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ::close(::open(QFile::encodeName(c.path).constData(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "waited";
        }
        try {
            opening.get();
            ADD_FAILURE() << "opened";
        } catch (const ImageCodecError& error) {
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::Unrecognised);
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
}

// The name offers a photo; the first bytes decide what is read, and a file of another kind
// is refused with what it is.
TEST(ImageDecoderOpening, ChoosesTheDecoderByContentsNotByName)
{
    TempFolder folder;
    WriteTestJpeg(folder.filePath("photo.jpg"), TestJpegOptions{});
    WriteTestTiff(folder.filePath("scan.tif"), Tiff(8, COMPRESSION_NONE));
    WriteTestPng(folder.filePath("paper.png"), TestPngOptions{});
    const QByteArray jpeg = ReadFileBytes(folder.filePath("photo.jpg"));
    const QByteArray tiff = ReadFileBytes(folder.filePath("scan.tif"));
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* read;
    } cases[] = {
        {"really_a_tiff.jpg", tiff, "a TIFF"},
        {"really_a_jpeg.TIF", jpeg, "a JPEG"},
        {"really_a_jpeg", jpeg, "a JPEG"},
        {"really_a_png.jpg", ReadFileBytes(folder.filePath("paper.png")),
         "the file is a PNG picture, not a JPEG or a TIFF"},
        {"really_a_gif.JPG", ScreenGif(16, 16), "the file is a GIF picture, not a JPEG or a TIFF"},
        {"words.jpg", QByteArray("just some words\n"), "the file is neither a JPEG nor a TIFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile(c.name, c.bytes);
        std::string read;
        try {
            const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(path);
            read = dynamic_cast<JpegDecoder*>(decoder.get())   ? "a JPEG"
                   : dynamic_cast<TiffDecoder*>(decoder.get()) ? "a TIFF"
                                                                : "another decoder";
        } catch (const ImageCodecError& error) {
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::Unrecognised);
            read = error.what();
        }
        EXPECT_EQ(read, c.read);
    }
}

} // namespace

/*
 * Writes small TIFF and JPEG files with known samples, opens them through ImageDecoder::Open and
 * compares the reported layout and the delivered samples with what was written. Each parameterised
 * case pairs the writer's input with the result expected back, so one test body serves many
 * layouts. TIFF samples must match exactly, JPEG samples within a small tolerance. Damaged
 * contents, a missing file and a misleading extension are checked through the error's kind or the
 * decoder that was chosen. Each test works in a TempFolder of its own, so no test depends on
 * another's files.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <tiffio.h>
#include <vector>

#include "platform/ImageCodecError.h"
#include "platform/ImageDecoder.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// Every decoded sample of frame 0 as an unsigned number, row after row.
std::vector<unsigned> DecodeSamples(ImageDecoder& decoder)
{
    const PixelFormat format = decoder.Format();
    // Counts samples, not bytes: a 7-pixel RGB row has 21 samples, which take 42 bytes at 16 bits.
    const size_t perRow = static_cast<size_t>(decoder.Width()) * format.channelCount;
    std::vector<unsigned> samples;
    int expectedRow = 0;
    decoder.ReadRows([&](int y, const unsigned char* row) {
        // Rows must arrive as 0, 1, 2 and so on; a row skipped, repeated or out of order fails
        // here.
        EXPECT_EQ(y, expectedRow++);
        for (size_t i = 0; i < perRow; ++i) {
            if (format.bitsPerSample == 16) {
                uint16_t value;
                // Copied rather than cast, because a byte pointer promises no alignment for a
                // 16-bit read. The value is taken in the machine's own byte order, so the decoder
                // has to deliver it that way.
                std::memcpy(&value, row + 2 * i, 2);
                samples.push_back(value);
            } else {
                samples.push_back(row[i]);
            }
        }
    });
    // A decoder that stops early without an error would pass the check on each row, so the number
    // of rows is compared too.
    EXPECT_EQ(expectedRow, decoder.Height());
    return samples;
}

// Builds the samples interleaved, channel by channel within each pixel, in the order DecodeSamples
// collects them. A planar file is compared with the same list, so its separate planes must come
// out interleaved.
std::vector<unsigned> ExpectedSamples(int width, int height, int channels, int bits)
{
    std::vector<unsigned> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                samples.push_back(TestSample(x, y, c, (1u << bits) - 1));
    // The last argument above is the largest sample value: 255 for 8 bits, 65535 for 16.
    return samples;
}

// The pixel model is given by hand because it is an expectation of its own; the other expected
// values are taken from the options the file was written with.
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

    auto decoder = ImageDecoder::Open(path);
    EXPECT_EQ(decoder->FrameCount(), 1);
    EXPECT_EQ(decoder->Width(), c.options.width);
    EXPECT_EQ(decoder->Height(), c.options.height);
    EXPECT_EQ(decoder->CompressionTag(), c.options.compression);
    const PixelFormat expected{c.model, c.options.samplesPerPixel, c.options.bitsPerSample};
    EXPECT_EQ(decoder->Format(), expected);
    // A file written without a resolution is expected to report 72 in both directions.
    const double resolution = c.options.resolution > 0.0 ? c.options.resolution : 72.0;
    EXPECT_DOUBLE_EQ(decoder->ResolutionX(), resolution);
    EXPECT_DOUBLE_EQ(decoder->ResolutionY(), resolution);
    EXPECT_EQ(decoder->ColourProfile(), c.options.colourProfile);
    EXPECT_EQ(DecodeSamples(*decoder),
              ExpectedSamples(c.options.width, c.options.height, c.options.samplesPerPixel, c.options.bitsPerSample));
}

// The defaults describe interleaved RGB with three samples, so a case names only what differs from
// that.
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
    // The 40 bytes are no valid ICC profile, so the comparison holds only if the decoder hands
    // them on unparsed.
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

// JPEG loses detail, so the samples are compared with a tolerance, while the layout must still be
// exact.
TEST_P(JpegDecoding, ReportsTheLayoutAndDeliversNearlyTheWrittenSamples)
{
    const JpegCase& c = GetParam();
    TempFolder folder;
    const QString path = folder.filePath("photo.jpg");
    TestJpegOptions options;
    options.components = c.components;
    WriteTestJpeg(path, options);

    auto decoder = ImageDecoder::Open(path);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(decoder->Format(), (PixelFormat{c.model, c.components, 8}));
    EXPECT_EQ(decoder->CompressionTag(), 0);
    EXPECT_TRUE(decoder->ColourProfile().isEmpty());
    if (c.model != PixelFormat::Model::Rgb)
        return; // refused by the program before its pixels are read
    const std::vector<unsigned> decoded = DecodeSamples(*decoder);
    // Stops here on a wrong count, because the loop derives each pixel's position from the
    // sample's index.
    ASSERT_EQ(decoded.size(), size_t(options.width * options.height * 3));
    // Red must come first: a swapped channel order differs by far more than the loss.
    for (size_t i = 0; i < decoded.size(); ++i) {
        // For example, index 3 * width + 4 belongs to pixel width + 1, which is x = 1, y = 1, and
        // its remainder 1 means green.
        const int x = int(i / 3) % options.width;
        const int y = int(i / 3) / options.width;
        // Samples that the helper counts as near an edge are left out; the tolerance of 4 holds
        // for the rest.
        if (NearTestJpegEdge(x, y, options.width, options.height))
            continue;
        const unsigned expected = TestJpegSample(x, y, int(i % 3), options.width, options.height);
        // The macro compares as doubles, so a decoded value below the expected one does not wrap
        // round as an unsigned difference would.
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
    // A marker segment's length field has 16 bits and cannot exceed 65535, so these 70000 bytes
    // match only when the decoder joins the chunks again.
    EXPECT_EQ(ImageDecoder::Open(path)->ColourProfile(), options.colourProfile);
}

// Bad files fail with a kind the caller can word, at opening or at the latest when the
// pixels are read, and never crash.
struct BadFileCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the case list must not capture anything. The
    // folder passed in lets a case write a sound file first and return a damaged copy of its
    // bytes.
    QByteArray (*contents)(const TempFolder&);
    ImageCodecError::Kind kind;
};

QByteArray ValidJpeg(const TempFolder& folder)
{
    TestJpegOptions options;
    options.width = 64;
    options.height = 64;
    WriteTestJpeg(folder.filePath("valid.jpg"), options);
    return ReadFileBytes(folder.filePath("valid.jpg"));
}

QByteArray ValidTiff(const TempFolder& folder)
{
    // Starts from the shared 16-bit LZW layout and replaces only its 7 by 5 size.
    TestTiffOptions options = Tiff(16, COMPRESSION_LZW);
    options.width = 64;
    options.height = 64;
    WriteTestTiff(folder.filePath("valid.tif"), options);
    return ReadFileBytes(folder.filePath("valid.tif"));
}

class BadFiles : public ::testing::TestWithParam<BadFileCase>
{
};

TEST_P(BadFiles, FailWithTheirKind)
{
    const BadFileCase& c = GetParam();
    TempFolder folder;
    // Every case gets the same .jpg name, the TIFF ones too, so the expected kind must follow from
    // the bytes alone.
    const QString path = folder.writeFile("bad.jpg", c.contents(folder));
    try {
        auto decoder = ImageDecoder::Open(path);
        // The rows are read as well, because some damage may show only once the pixels are
        // decoded.
        decoder->ReadRows([](int, const unsigned char*) {});
        FAIL() << "decoded without error";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        // Trying again cannot mend bad contents, so the error must not claim to be transient.
        EXPECT_FALSE(error.IsTransient());
    }
}

// The kinds divide at the signature: empty or plain text contents are Unrecognised, while three
// JPEG bytes or the 8-byte TIFF header are enough to make a file Corrupt instead.
INSTANTIATE_TEST_SUITE_P(
    Contents, BadFiles,
    ::testing::Values(
        BadFileCase{"empty", [](const TempFolder&) { return QByteArray(); }, ImageCodecError::Kind::Unrecognised},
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
        BadFileCase{"tiff_header_only", [](const TempFolder& f) { return ValidTiff(f).left(8); },
                    ImageCodecError::Kind::Corrupt},
        BadFileCase{"tiff_cut_in_half",
                    [](const TempFolder& f) {
                        const QByteArray whole = ValidTiff(f);
                        return whole.left(whole.size() / 2);
                    },
                    ImageCodecError::Kind::Corrupt}), CaseName());

TEST(ImageDecoderOpening, AMissingFileCannotBeOpenedWithItsSystemError)
{
    TempFolder folder;
    try {
        ImageDecoder::Open(folder.filePath("missing.jpg"));
        FAIL() << "opened a missing file";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.kind(), ImageCodecError::Kind::CannotOpen);
        // The system's error number must survive in the exception, so that a caller can tell a
        // missing file from other causes.
        EXPECT_EQ(error.code(), ENOENT);
    }
}

TEST(ImageDecoderOpening, ChoosesTheDecoderByContentsNotByName)
{
    TempFolder folder;
    const QString path = folder.filePath("really_a_tiff.jpg");
    WriteTestTiff(path, Tiff(8, COMPRESSION_NONE));
    // COMPRESSION_NONE is 1, while a JPEG reports 0, so this value shows that the TIFF decoder was
    // chosen despite the .jpg name.
    EXPECT_EQ(ImageDecoder::Open(path)->CompressionTag(), COMPRESSION_NONE);
}

} // namespace

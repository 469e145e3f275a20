/*
 * Runs generated pictures through the JPEG and TIFF encoders and checks what a decoder reads back
 * from the resulting files. A Written value describes one picture, Encode takes an encoder through
 * the whole sequence of calls for it, and DecodedRows collects the decoder's rows for comparison
 * with the generated ones. TIFF samples must return exactly, while JPEG samples may differ
 * slightly. The remaining tests look at the JPEG bytes themselves, or expect an ImageCodecError
 * with a particular errno value when a setting, a descriptor or a write fails.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <jpeglib.h>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/jpeg/JpegEncoder.h"
#include "formats/photo/OpenImageDecoder.h"
#include "formats/tiff/TiffEncoder.h"
#include "support/CaseName.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// Packed RGB rows of the test pattern, as the encoders take them.
std::vector<unsigned char> PatternRows(int width, int height, int bits)
{
    const int sampleBytes = bits / 8;
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 3 * sampleBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Counts samples, not bytes. With a width of 9, the green sample at x 2, y 1 is (9
                // + 2) * 3 + 1 = 34, which starts at byte 34 in 8-bit rows and at byte 68 in
                // 16-bit rows.
                const size_t at = (static_cast<size_t>(y) * width + x) * 3 + c;
                const unsigned value = TestSample(x, y, c, (1u << bits) - 1);
                if (sampleBytes == 2) {
                    const auto sample = static_cast<uint16_t>(value);
                    // Copies the sample in the machine's own byte order, so 16-bit rows are
                    // native-endian both when they go to an encoder and when they are compared
                    // with decoded ones.
                    std::memcpy(&rows[at * 2], &sample, 2);
                } else {
                    rows[at] = static_cast<unsigned char>(value);
                }
            }
    return rows;
}

// Gives one byte per sample whatever Written::bits says, so it suits 8-bit pictures only.
std::vector<unsigned char> QuadrantRows(int width, int height)
{
    std::vector<unsigned char> rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rows.push_back(static_cast<unsigned char>(TestJpegSample(x, y, c, width, height)));
    return rows;
}

// The defaults make a small 8-bit picture without a profile, and a test changes just the fields it
// is about. Neither 9 nor 7 is a multiple of 8, so in a JPEG the picture ends inside a block.
struct Written
{
    int width = 9;
    int height = 7;
    int bits = 8;
    double resolutionX = 72.0;
    double resolutionY = 72.0;
    QByteArray profile;
    bool quadrants = false; // smooth content for lossy checks
};

// Format-specific settings such as quality, compression or Exif are made by the caller beforehand.
// Encoder exceptions pass through to the caller, which the full-disk test relies on. A failed
// ASSERT ends this function only, not the test that called it.
void Encode(ImageEncoder& encoder, const QString& path, const Written& w)
{
    QFile file(path);
    // Truncating matters where a test encodes to the same path twice: the second file must not
    // keep bytes of the first.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate)) << qPrintable(path);
    // The descriptor belongs to the QFile, which stays open until this function returns, after
    // Commit.
    encoder.Open(file.handle());
    encoder.SetSize(w.width, w.height);
    encoder.SetResolution(w.resolutionX, w.resolutionY);
    // The encoder answers with the format it will really take, which can differ from the one asked
    // for. Rows are generated only once the depth matches, since the stride below depends on it.
    const PixelFormat format = encoder.SetPixelFormat(w.bits == 16 ? PixelFormat::Rgb16() : PixelFormat::Rgb8());
    ASSERT_EQ(format.bitsPerSample, w.bits);
    encoder.SetColourProfile(w.profile);
    const std::vector<unsigned char> rows =
        w.quadrants ? QuadrantRows(w.width, w.height) : PatternRows(w.width, w.height, w.bits);
    // Rows are packed without padding: 9 pixels take 27 bytes at 8 bits and 54 at 16.
    const int stride = w.width * 3 * (w.bits / 8);
    encoder.WritePixels(w.height, stride, rows.size(), rows.data());
    encoder.CommitFrame();
    encoder.Commit();
}

// Expects three channels per pixel. The row number passed to the callback is ignored, so the
// result is in the order the decoder delivers the rows.
std::vector<unsigned char> DecodedRows(ImageDecoder& decoder)
{
    const size_t rowBytes = static_cast<size_t>(decoder.Width()) * 3 * (decoder.Format().bitsPerSample / 8);
    std::vector<unsigned char> rows;
    decoder.ReadRows([&](int, const unsigned char* row) { rows.insert(rows.end(), row, row + rowBytes); });
    return rows;
}

struct TiffRoundTrip
{
    const char* name;
    TiffEncoder::Compression compression;
    // The compression code the decoder should report from the file, which shows that the chosen
    // compression was used and not just that the samples survived.
    int tag;
    int bits;
};

class TiffEncoding : public ::testing::TestWithParam<TiffRoundTrip>
{
};

TEST_P(TiffEncoding, RoundTripsEverySampleWithResolutionProfileAndCompression)
{
    const TiffRoundTrip& c = GetParam();
    TempFolder folder;
    const QString path = folder.filePath("out.tif");
    Written w;
    w.bits = c.bits;
    // The two resolutions differ so that swapped axes would show.
    w.resolutionX = 300.0;
    w.resolutionY = 150.0;
    w.profile = QByteArray("profile bytes", 13);
    TiffEncoder encoder;
    encoder.SetCompression(c.compression);
    Encode(encoder, path, w);

    auto decoder = OpenImageDecoder(path);
    EXPECT_EQ(decoder->CompressionTag(), c.tag);
    EXPECT_EQ(decoder->Format(), c.bits == 16 ? PixelFormat::Rgb16() : PixelFormat::Rgb8());
    EXPECT_DOUBLE_EQ(decoder->ResolutionX(), 300.0);
    EXPECT_DOUBLE_EQ(decoder->ResolutionY(), 150.0);
    EXPECT_EQ(decoder->ColourProfile(), w.profile);
    EXPECT_EQ(DecodedRows(*decoder), PatternRows(w.width, w.height, w.bits));
}

INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffEncoding,
    ::testing::Values(TiffRoundTrip{"none8", TiffEncoder::Compression::None, 1, 8},
                      TiffRoundTrip{"lzw8", TiffEncoder::Compression::Lzw, 5, 8},
                      TiffRoundTrip{"deflate8", TiffEncoder::Compression::Deflate, 8, 8},
                      TiffRoundTrip{"none16", TiffEncoder::Compression::None, 1, 16},
                      TiffRoundTrip{"lzw16", TiffEncoder::Compression::Lzw, 5, 16},
                      TiffRoundTrip{"deflate16", TiffEncoder::Compression::Deflate, 8, 16}), CaseName());

TEST(JpegEncoding, KeepsResolutionProfileAndColoursWithinTheLoss)
{
    TempFolder folder;
    const QString path = folder.filePath("out.jpg");
    Written w;
    w.width = 32;
    w.height = 24;
    w.resolutionX = 240.0;
    w.resolutionY = 240.0;
    // Too large for one JPEG segment, which holds 65519 profile bytes: it has to be split into
    // 65519 and 34481 bytes and joined again on reading.
    w.profile = QByteArray(100000, 'i');
    w.quadrants = true;
    JpegEncoder encoder;
    encoder.SetQuality(1.0f);
    Encode(encoder, path, w);

    auto decoder = OpenImageDecoder(path);
    EXPECT_EQ(decoder->Format(), PixelFormat::Rgb8());
    EXPECT_DOUBLE_EQ(decoder->ResolutionX(), 240.0);
    EXPECT_EQ(decoder->ColourProfile(), w.profile);
    const std::vector<unsigned char> decoded = DecodedRows(*decoder);
    const std::vector<unsigned char> written = QuadrantRows(w.width, w.height);
    ASSERT_EQ(decoded.size(), written.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        // Three samples make a pixel, so sample 100 belongs to pixel 33, which is x 1, y 1 at a
        // width of 32.
        const int x = int(i / 3) % w.width;
        const int y = int(i / 3) / w.width;
        // Compression blurs sharp colour changes by more than the tolerance below, so samples near
        // them say nothing about correctness.
        if (NearTestJpegEdge(x, y, w.width, w.height))
            continue;
        ASSERT_NEAR(decoded[i], written[i], 4) << "sample " << i; // a swapped channel is off by 100 or more
    }
}

// The luminance quantisation table's first entry: a direct reading of the quality setting.
int FirstQuantisationStep(const QString& path)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    jpeg_decompress_struct decompress;
    jpeg_error_mgr errors;
    // The error handler has to be in place before the decompressor is created, because creation
    // can already report errors through it.
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_stdio_src(&decompress, file);
    jpeg_read_header(&decompress, TRUE);
    // Reading the header has loaded the tables, so no picture data need be decoded. The value is
    // copied out before destroying the decompressor frees them.
    const int step = decompress.quant_tbl_ptrs[0]->quantval[0];
    jpeg_destroy_decompress(&decompress);
    std::fclose(file);
    return step;
}

// A JPEG numbers a profile's chunks in one byte: 255 of them hold the largest profile it can
// carry. A larger one is left out whole; written, its count would wrap and no reader would
// see any profile in the file.
TEST(JpegEncoding, EmbedsAProfileOfUpTo255ChunksAndLeavesOutALargerOne)
{
    // A segment's two-byte length allows 65535 bytes including itself. Taking off those 2 bytes
    // and the 14 of the profile header leaves 65519 per chunk, or 16707345 bytes in 255 chunks.
    constexpr int LargestProfile = 255 * (0xFFFF - 2 - 14);
    const struct
    {
        const char* name;
        int profileBytes;
        bool embedded;
    } cases[] = {{"255 chunks", LargestProfile, true}, {"a byte more", LargestProfile + 1, false}};
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath("out.jpg");
        Written w;
        w.profile = QByteArray(c.profileBytes, 'i');
        EXPECT_EQ(JpegEncoder::CanHoldColourProfile(w.profile), c.embedded);
        JpegEncoder encoder;
        Encode(encoder, path, w);
        // Each chunk repeats the signature, so counting it counts the chunks. The profile is all
        // lower-case 'i' and cannot add matches of its own.
        EXPECT_EQ(ReadFileBytes(path).count("ICC_PROFILE"), c.embedded ? 255 : 0);
        auto decoder = OpenImageDecoder(path);
        EXPECT_EQ(decoder->ColourProfile(), c.embedded ? w.profile : QByteArray());
        EXPECT_EQ(DecodedRows(*decoder).size(), size_t(w.width * w.height * 3));
    }
}

// Written while encoding, where readers look for them: the Exif block, the XMP segments in
// order, then the profile, all before the picture data.
TEST(JpegEncoding, WritesExifXmpAndProfileInThatOrderBeforeThePicture)
{
    TempFolder folder;
    const QString path = folder.filePath("out.jpg");
    const QByteArray exif = TestExifBlock(300, 300, 2, false);
    // The lengths are given because each payload has a zero byte inside, where a plain C string
    // would end: 28 + 1 + 5 = 34 for the first.
    const QList<QByteArray> xmp{QByteArray("http://ns.adobe.com/xap/1.0/\0first", 34),
                                QByteArray("http://ns.adobe.com/xmp/extension/\0second", 41)};
    Written w;
    w.profile = QByteArray("profile bytes", 13);
    JpegEncoder encoder;
    encoder.SetExifBlock(exif);
    encoder.SetXmpPayloads(xmp);
    Encode(encoder, path, w);

    const QByteArray bytes = ReadFileBytes(path);
    const int exifAt = bytes.indexOf(exif);
    const int firstAt = bytes.indexOf(xmp[0]);
    const int secondAt = bytes.indexOf(xmp[1]);
    const int profileAt = bytes.indexOf("ICC_PROFILE");
    // indexOf gives -1 for something absent, so this check and the chain after it also prove that
    // every part is present.
    EXPECT_GT(exifAt, 0);
    EXPECT_GT(firstAt, exifAt);
    EXPECT_GT(secondAt, firstAt);
    EXPECT_GT(profileAt, secondAt);
    EXPECT_LT(profileAt, JpegScanOffsets(bytes).at(0));
    auto decoder = OpenImageDecoder(path);
    EXPECT_EQ(decoder->ExifBlock(), exif);
    EXPECT_EQ(decoder->ColourProfile(), w.profile);
}

TEST(JpegEncoding, QualityNineTenthsIsLibjpegQualityNinety)
{
    TempFolder folder;
    const QString ours = folder.filePath("ours.jpg");
    const QString reference = folder.filePath("reference.jpg");
    JpegEncoder encoder;
    encoder.SetQuality(0.9f);
    Encode(encoder, ours, Written{});
    TestJpegOptions options;
    options.quality = 90;
    WriteTestJpeg(reference, options);
    EXPECT_EQ(FirstQuantisationStep(ours), FirstQuantisationStep(reference));
    // Shows that the comparison can tell neighbouring qualities apart. With libjpeg's usual
    // scaling, a base entry of 16 becomes 3 at quality 90 and 4 at 89. As 0.9f lies slightly below
    // 0.9, a truncating conversion could end up at 89.
    options.quality = 89;
    WriteTestJpeg(reference, options);
    EXPECT_NE(FirstQuantisationStep(ours), FirstQuantisationStep(reference));
}

// Asking for an unsupported depth is not an error: the encoder offers its nearest format, and the
// caller must check the answer.
TEST(JpegEncoding, NearestFormatOfSixteenBitsIsEightBits)
{
    JpegEncoder encoder;
    EXPECT_EQ(encoder.SetPixelFormat(PixelFormat::Rgb16()), PixelFormat::Rgb8());
}

// Settings an encoder cannot store are refused with EINVAL at the step that sets them.
struct Refusal
{
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and work only on the
    // encoder they are given.
    void (*step)(ImageEncoder&);
};

class EncoderRefusals : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(EncoderRefusals, RefuseWithInvalidArgument)
{
    TempFolder folder;
    // Always a JpegEncoder, which is what makes the static_casts in the cases below valid.
    JpegEncoder encoder;
    QFile file(folder.filePath("refused.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Kept outside the try block so that a failure to open cannot pass for the refusal under test.
    encoder.Open(file.handle());
    try {
        GetParam().step(encoder);
        FAIL() << "accepted";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.code(), EINVAL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EncoderRefusals,
    ::testing::Values(
        Refusal{"zero_width", [](ImageEncoder& e) { e.SetSize(0, 10); }},
        Refusal{"beyond_jpeg_limit", [](ImageEncoder& e) { e.SetSize(70000, 10); }},
        Refusal{"zero_resolution", [](ImageEncoder& e) { e.SetResolution(0.0, 72.0); }},
        Refusal{"nan_resolution", [](ImageEncoder& e) { e.SetResolution(72.0, std::nan("")); }},
        Refusal{"resolution_beyond_jfif", [](ImageEncoder& e) { e.SetResolution(70000.0, 72.0); }},
        Refusal{"quality_above_one", [](ImageEncoder& e) { static_cast<JpegEncoder&>(e).SetQuality(1.5f); }},
        Refusal{"xmp_segment_beyond_a_marker",
                [](ImageEncoder& e) {
                    // The segment length counts its own two bytes, so a payload may have at most
                    // 65533. The second one has 65534, and the valid first one shows that later
                    // payloads are checked too.
                    static_cast<JpegEncoder&>(e).SetXmpPayloads({QByteArray(10, 'x'), QByteArray(0xFFFF - 1, 'x')});
                }},
        Refusal{"sixteen_bit_rows_into_jpeg",
                [](ImageEncoder& e) {
                    e.SetSize(2, 2);
                    // This call only answers with the 8-bit format. The rows that follow are
                    // consistent for 16 bits, 12 bytes a line and 24 in all, so it is WritePixels
                    // that has to refuse them.
                    e.SetPixelFormat(PixelFormat::Rgb16());
                    const std::vector<unsigned char> rows(2 * 2 * 6);
                    e.WritePixels(2, 12, rows.size(), rows.data());
                }},
        Refusal{"too_few_lines",
                [](ImageEncoder& e) {
                    e.SetSize(2, 2);
                    e.SetPixelFormat(PixelFormat::Rgb8());
                    const std::vector<unsigned char> rows(6);
                    // One line for a picture two lines high. No commit follows, so the shortage
                    // must be reported here.
                    e.WritePixels(1, 6, rows.size(), rows.data());
                }}), CaseName());

TEST(EncoderOpening, ADescriptorThatIsNoOpenFileFailsWithItsSystemError)
{
    JpegEncoder jpeg;
    TiffEncoder tiff;
    // The casts give the list a single element type, without which the loop could not deduce one.
    for (ImageEncoder* encoder : {static_cast<ImageEncoder*>(&jpeg), static_cast<ImageEncoder*>(&tiff)}) {
        try {
            encoder->Open(-1);
            ADD_FAILURE() << "opened";
        } catch (const ImageCodecError& error) {
            EXPECT_EQ(error.code(), EBADF);
        }
    }
}

// A file size limit stands in for the full disk, so the expected error is EFBIG. The uncompressed
// TIFF needs 400 * 300 * 3 = 360000 bytes against a limit of 16384.
TEST(EncoderOnAFullDisk, FailsWithTheWriteError)
{
    TempFolder folder;
    JpegEncoder jpeg;
    jpeg.SetQuality(1.0f);
    TiffEncoder tiff;
    tiff.SetCompression(TiffEncoder::Compression::None);
    const std::pair<ImageEncoder*, const char*> encoders[] = {{&jpeg, "full.jpg"}, {&tiff, "full.tif"}};
    for (const auto& [encoder, name] : encoders) {
        Written w;
        w.width = 400;
        w.height = 300;
        try {
            // Declared inside the try block, so the limit object is destroyed before the handler
            // runs.
            FileSizeLimit limit(16 * 1024);
            Encode(*encoder, folder.filePath(name), w);
            ADD_FAILURE() << name << " reported success";
        } catch (const ImageCodecError& error) {
            EXPECT_EQ(error.code(), EFBIG) << name << ": " << error.what();
        }
    }
}

} // namespace

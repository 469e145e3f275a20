#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <tiffio.h>
#include <utility>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoWorkNeed.h"
#include "memory/PixelMemoryPool.h"
#include "imaging/resample/TurnUpright.h"
#include "support/AddressSpaceLimit.h"
#include "support/ImagingPrinters.h"
#include "support/CreatorToolSandbox.h"
#include "support/CaseName.h"
#include "support/EnglishSystemMessages.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/TestIccProfiles.h"
#include "support/TestImageFiles.h"

namespace {

const QString CorruptText = "The image may be corrupt.";
const QString ChannelsText = "Only 3 channel RGB images are supported.";
const QString UnsupportedText = "Unsupported image format.";
// A file that cannot be opened is told by the system's reason alone.
const QString InputOutputText;

QString LoadFailure(const QString& path)
{
    ImageIO io;
    try {
        io.Load(path);
    } catch (const ImageIOException& error) {
        return error.Message();
    }
    return QStringLiteral("(loaded)");
}

const unsigned char* Pixel(const ImageIO& io, int x, int y)
{
    return io.pixels->PixelAddress(x, y);
}

TEST(ImageIOLoad, TheSuffixDecidesBeforeTheFileIsOpened)
{
    TempFolder folder;
    WriteTestJpeg(folder.filePath("upper.JPG"), TestJpegOptions{});
    WriteTestTiff(folder.filePath("mixed.Tiff"), TestTiffOptions{});
    EXPECT_EQ(LoadFailure(folder.filePath("upper.JPG")), "(loaded)");
    EXPECT_EQ(LoadFailure(folder.filePath("mixed.Tiff")), "(loaded)");
    // None of these exist: opening them would say so with another text.
    for (const char* name : {"photo.jpe", "photo.png", "photo", "folder.jpg/photo"})
        EXPECT_EQ(LoadFailure(folder.filePath(name)), UnsupportedText) << name;
}

// Each cause has its own message, and a detail the user can act on: the system's reason
// or what is wrong with the file. A null detail stands for the decoder's own words.
struct BadInput
{
    const char* name;
    QString fileName;
    void (*make)(const QString& path);
    QString message;
    QString detail = QLatin1String("");
};

TestTiffOptions TiffOf(int samples, int bits, int photometric = PHOTOMETRIC_RGB)
{
    TestTiffOptions options;
    options.samplesPerPixel = samples;
    options.bitsPerSample = bits;
    options.photometric = photometric;
    return options;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write");
    file.write(bytes);
}

void WriteTruncatedJpeg(const QString& path)
{
    TestJpegOptions options;
    options.width = 256;
    options.height = 256;
    WriteTestJpeg(path, options);
    const QByteArray whole = ReadFileBytes(path);
    WriteBytes(path, whole.left(whole.size() * 2 / 3));
}

template <int components>
void WriteJpegOf(const QString& path)
{
    TestJpegOptions options;
    options.components = components;
    WriteTestJpeg(path, options);
}

void WritePng(const QString& path)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write");
}

void MakeSymbolicLinkLoop(const QString& path)
{
    QFile::link(path + ".other.jpg", path);
    QFile::link(path, path + ".other.jpg");
}

// 16 x 8 pixels of coded data under a header that declares 65500 x 65500.
void WriteJpegBomb(const QString& path)
{
    WriteTestJpeg(path, TestJpegOptions{});
    WriteBytes(path, WithDeclaredJpegSize(ReadFileBytes(path), 65500, 65500));
}

// A photo in 16-bit planes, one strip each, whose header claims 67 million pixels a row.
void WriteTiffBomb(const QString& path)
{
    TestTiffOptions options = TiffOf(3, 16);
    options.planar = true;
    options.rowsPerStrip = options.height;
    WriteTestTiff(path, options);
    WriteBytes(path, WithTiffTagValues(ReadFileBytes(path), TIFFTAG_IMAGEWIDTH, {1u << 26}));
}

// A tiled RGB16 TIFF declaring 20000 x 20000 pixels (2.4 GB decoded) in one tiny tile.
void WriteTiledTiffBomb(const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 20000u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 20000u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 512u);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 512u);
    unsigned char tile[16] = {};
    EXPECT_EQ(TIFFWriteRawTile(tiff, 0, tile, sizeof tile), static_cast<tmsize_t>(sizeof tile));
    TIFFClose(tiff);
}

// A photo whose frame says its samples have 12 bits, as some scanners write.
void WriteTwelveBitJpeg(const QString& path)
{
    WriteTestJpeg(path, TestJpegOptions{});
    QByteArray jpeg = ReadFileBytes(path);
    jpeg[jpeg.indexOf(QByteArray("\xFF\xC0", 2)) + 4] = 12;
    WriteBytes(path, jpeg);
}

void WriteTiffWithStripsAtZero(const QString& path)
{
    TestTiffOptions options = TiffOf(3, 8);
    options.height = 4;
    WriteTestTiff(path, options);
    WriteBytes(path, WithTiffTagValues(ReadFileBytes(path), TIFFTAG_STRIPOFFSETS, {0, 0}));
}

// The messages carry the system's reasons, compared word for word in English.
class ImageIOLoadFailures : public ::testing::TestWithParam<BadInput>
{
    EnglishSystemMessages english;
};

TEST_P(ImageIOLoadFailures, GiveTheirMessage)
{
    const BadInput& c = GetParam();
    TempFolder folder;
    const QString path = folder.filePath(c.fileName);
    c.make(path);
    const QString message = LoadFailure(path);
    if (c.detail.isNull()) {
        EXPECT_TRUE(message.startsWith(c.message + " ")) << message.toStdString();
        EXPECT_GT(message.size(), c.message.size() + 2) << "no detail";
    } else {
        EXPECT_EQ(message, c.detail.isEmpty() ? c.message : c.message.isEmpty() ? c.detail : c.message + " " + c.detail);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageIOLoadFailures,
    ::testing::Values(
        BadInput{"missing", "missing.jpg", [](const QString&) {}, InputOutputText, "No such file or directory."},
        BadInput{"folder", "folder.jpg", [](const QString& p) { QDir().mkdir(p); }, InputOutputText,
                 "Is a directory."},
        BadInput{"link_loop", "loop.jpg", MakeSymbolicLinkLoop, InputOutputText,
                 "Too many levels of symbolic links."},
        BadInput{"empty", "empty.jpg", [](const QString& p) { WriteBytes(p, QByteArray()); }, CorruptText,
                 "The file is empty."},
        BadInput{"text", "text.jpg", [](const QString& p) { WriteBytes(p, "a letter, not a photo\n"); },
                 UnsupportedText, "The file is neither a JPEG nor a TIFF."},
        BadInput{"png_named_jpeg", "picture.jpg", WritePng, UnsupportedText,
                 "The file is a PNG picture, not a JPEG or a TIFF."},
        BadInput{"truncated_jpeg", "cut.jpg", WriteTruncatedJpeg, CorruptText, QString()},
        BadInput{"twelve_bit_jpeg", "deep.jpg", WriteTwelveBitJpeg, UnsupportedText,
                 "The file is a JPEG of 12-bit samples, and only JPEG files of 8-bit samples can be read."},
        BadInput{"jpeg_bomb", "bomb.jpg", WriteJpegBomb, QString(),
                 "The photo is 65500 x 65500 pixels (4290 megapixels); photos of up to 500 megapixels are opened."},
        BadInput{"tiff_bomb", "bomb.tif", WriteTiffBomb, CorruptText,
                 "The file holds too little data for the 67108864 x 6 pixels it declares."},
        BadInput{"tiff_strips_at_zero", "header.tif", WriteTiffWithStripsAtZero, CorruptText,
                 "Strip 1 lies outside the file's data."},
        BadInput{"grey_jpeg", "grey.jpg", WriteJpegOf<1>, ChannelsText},
        BadInput{"cmyk_jpeg", "cmyk.jpg", WriteJpegOf<4>, ChannelsText},
        BadInput{"rgba_tiff", "rgba.tif", [](const QString& p) { WriteTestTiff(p, TiffOf(4, 8)); }, ChannelsText},
        BadInput{"grey_tiff", "grey.tif",
                 [](const QString& p) { WriteTestTiff(p, TiffOf(1, 16, PHOTOMETRIC_MINISBLACK)); }, ChannelsText},
        BadInput{"rgb32_tiff", "deep.tif", [](const QString& p) { WriteTestTiff(p, TiffOf(3, 32)); },
                 "Unsupported bit depth."}), CaseName());

void WriteTiffCutShort(const QString& path)
{
    WriteTestTiff(path, TiffOf(3, 8));
    const QByteArray whole = ReadFileBytes(path);
    WriteBytes(path, whole.left(whole.size() / 2));
}

void WriteTiffOfNoRowsPerStrip(const QString& path)
{
    WriteTestTiff(path, TiffOf(3, 8));
    WriteBytes(path, WithTiffTagValues(ReadFileBytes(path), TIFFTAG_ROWSPERSTRIP, {0}));
}

// A 16 x 16 photo of the compression in strips of 4 rows, its second strip damaged.
template <int Compression>
void WriteTiffDamagedInItsSecondStrip(const QString& path)
{
    TestTiffOptions options = TiffOf(3, 8);
    options.width = options.height = 16;
    options.rowsPerStrip = 4;
    options.compression = Compression;
    WriteTestTiffDamagedPartWay(path, options, 0.4);
}

// A photo whose restart interval says four groups of blocks lie between restart markers
// where one does.
void WriteJpegWhoseRestartIntervalLies(const QString& path)
{
    TestJpegOptions options;
    options.width = options.height = 64;
    options.restartInterval = 1;
    WriteTestJpeg(path, options);
    QByteArray jpeg = ReadFileBytes(path);
    const int interval = jpeg.indexOf(QByteArray("\xFF\xDD\x00\x04\x00\x01", 6));
    WriteBytes(path, jpeg.replace(interval + 5, 1, "\x04"));
}

void WriteJpegOfADamagedTable(const QString& path)
{
    WriteTestJpeg(path, TestJpegOptions{});
    const QByteArray jpeg = ReadFileBytes(path);
    WriteBytes(path, jpeg.left(2) + QByteArray("\xFF\xC4\x00\x03\x00", 5) + jpeg.mid(2));
}

// A refusal says what is wrong in the program's own words, which name no file (whoever tells
// it names the photo, once); what the library said is kept apart, as its detail, without the
// file's name or path either.
TEST(ImageIOLoad, RefusalsAreInPlainWordsWithTheLibrarysWordsOnlyInTheirDetail)
{
    TempFolder folder;
    const QString unreadableTiff =
        "The TIFF file's header or first directory cannot be read: the file is damaged or cut short.";
    const struct
    {
        const char* name;
        QString fileName;
        void (*make)(const QString& path);
        QString reason;
        QString detailStart;
    } cases[] = {
        {"tiff_cut_short", "cut.tif", WriteTiffCutShort, unreadableTiff, "TIFF"},
        {"tiff_of_no_rows_per_strip", "rows.tif", WriteTiffOfNoRowsPerStrip, unreadableTiff,
         "_TIFFVSetField: Bad value 0 for \"RowsPerStrip\" tag"},
        {"tiff_of_damaged_deflate_data", "deflate.tif", WriteTiffDamagedInItsSecondStrip<COMPRESSION_ADOBE_DEFLATE>,
         "Strip 2 is damaged.", "ZIPDecode: "},
        // libtiff names no module for this one.
        {"tiff_of_damaged_lzw_data", "lzw.tif", WriteTiffDamagedInItsSecondStrip<COMPRESSION_LZW>,
         "Strip 2 is damaged.", ""},
        {"jpeg_whose_restart_interval_lies", "restarts.jpg", WriteJpegWhoseRestartIntervalLies,
         "The JPEG data is damaged.", "Corrupt JPEG data: "},
        {"jpeg_of_a_damaged_table", "table.jpg", WriteJpegOfADamagedTable, "The JPEG file's header is damaged.",
         "Bogus marker length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(c.fileName);
        c.make(path);
        try {
            ImageIO io;
            io.Load(path);
            ADD_FAILURE() << "loaded";
        } catch (const ImageIOException& failure) {
            EXPECT_EQ(failure.ReadCause(), ImageIOException::Cause::Damaged);
            EXPECT_EQ(failure.Reason().toStdString(), c.reason.toStdString());
            EXPECT_FALSE(failure.Detail().isEmpty());
            EXPECT_TRUE(failure.Detail().startsWith(c.detailStart)) << failure.Detail().toStdString();
            EXPECT_TRUE(failure.Message().endsWith(failure.Detail() + "\".")) << failure.Message().toStdString();
            EXPECT_FALSE(failure.Message().contains(c.fileName)) << failure.Message().toStdString();
            EXPECT_FALSE(failure.Message().contains(QChar(0x1F))) << failure.Message().toStdString();
        }
    }
}

// A file may not make the loader ask for far more memory than its data can fill: these
// few kilobytes declare gigabytes, and are refused before any of it is asked for.
TEST(ImageIOLoad, FilesDeclaringFarMoreThanTheyHoldAreRefusedBeforeTheMemoryIsAskedFor)
{
    TempFolder folder;
    const QString jpeg = folder.filePath("bomb.jpg");
    WriteJpegBomb(jpeg);
    const QString tiff = folder.filePath("bomb.tif");
    WriteTiffBomb(tiff);
    // Tiled files are not read at all: refused from their header, before the buffer too.
    const QString tiled = folder.filePath("tiled.tif");
    WriteTiledTiffBomb(tiled);
    // Files that hold data enough for what they declare: refused by their pixel count. The
    // TIFF is named as a JPEG, which changes nothing.
    const QString largeJpeg = folder.filePath("large.jpg");
    WritePixelBombJpeg(largeJpeg, 40000, 40000);
    const QString largeTiff = folder.filePath("large-tiff.jpg");
    WritePixelBombTiff(largeTiff, 40000, 40000);
    const QString tooLarge =
        "The photo is 40000 x 40000 pixels (1600 megapixels); photos of up to 500 megapixels are opened.";
    const AddressSpaceLimit limit(256 << 20);
    const std::pair<QString, QString> cases[] = {{jpeg, "The photo is 65500 x 65500 pixels"},
                                                 {tiff, CorruptText},
                                                 {tiled, UnsupportedText + " Tiled TIFF images are not read."},
                                                 {largeJpeg, tooLarge},
                                                 {largeTiff, tooLarge}};
    for (const auto& [path, message] : cases) {
        try {
            const QString failure = LoadFailure(path);
            EXPECT_TRUE(failure.startsWith(message)) << failure.toStdString();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << path.toStdString() << " asked for the memory it declares";
        }
    }
}

std::uint64_t availableMemory = 0;
std::uint64_t AvailableMemoryForTest()
{
    return availableMemory;
}

// A JPEG whose header declares a large picture over next to no data (arithmetic coding, in
// which a flat picture takes a few bytes) is told by what is wrong with it: more pixels than
// are opened, more memory than there is, or, where both would allow it, far too little
// data for a photo of its size.
TEST(ImageIOLoad, HugePicturesOfLittleDataAreToldByWhatIsWrongWithThem)
{
    TempFolder folder;
    const QString path = folder.filePath("declared.jpg");
    const auto declaring = [&path](int width, int height) {
        TestJpegOptions options;
        options.width = options.height = 64;
        options.arithmetic = true;
        WriteTestJpeg(path, options);
        WriteBytes(path, WithDeclaredJpegSize(ReadFileBytes(path), width, height));
    };
    constexpr std::uint64_t Gigabyte = 1'000'000'000;
    const struct
    {
        const char* name;
        int side;
        std::uint64_t available;
        QString message;
    } cases[] = {
        {"more_pixels_than_opened", 65000, 64 * Gigabyte,
         "The photo is 65000 x 65000 pixels (4225 megapixels); photos of up to 500 megapixels are opened."},
        {"more_memory_than_there_is", 22000, 2 * Gigabyte,
         PhotoMemoryBudget::RefusalSentence(
             22000, 22000, PhotoWorkNeed::UntoldWork({22000, 22000, 1, 0}).resident,
             2 * Gigabyte, PhotoMemoryBudget::Limit::SystemMemory, PhotoMemoryBudget::Work::Batch)},
        {"too_little_data_for_its_size", 12000, 64 * Gigabyte,
         CorruptText + " The file holds only 50 bytes of data for its 12000 x 12000 pixels (144 megapixels), far less "
                       "than any photo of that size: it is damaged, or made to look larger than it is."},
    };
    PhotoMemoryBudget::SetAvailableMemoryQuery(&AvailableMemoryForTest);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        availableMemory = c.available;
        declaring(c.side, c.side);
        EXPECT_EQ(LoadFailure(path).toStdString(), c.message.toStdString());
    }
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
}

// A photo read for a picture shown small (a thumbnail in the strip) is judged by what that
// read takes: its reduced picture, with an 8-bit copy of 16-bit samples; opened whole, by
// its open, preview and render. A JPEG reduces as it decodes; a TIFF is read whole either way.
TEST(ImageIOLoad, AReducedReadIsJudgedByWhatItTakesAndAWholeOneByTheOpen)
{
    TempFolder folder;
    const QString jpeg = folder.filePath("large.jpg");
    TestJpegOptions jpegOptions;
    jpegOptions.width = 4000;
    jpegOptions.height = 3000;
    WriteTestJpeg(jpeg, jpegOptions);
    const QString tiff = folder.filePath("deep.tif");
    TestTiffOptions tiffOptions = TiffOf(3, 16);
    tiffOptions.width = 1000;
    tiffOptions.height = 800;
    tiffOptions.rowsPerStrip = 16;
    WriteTestTiff(tiff, tiffOptions);
    constexpr std::uint64_t Megabyte = 1'000'000;
    const struct
    {
        const char* name;
        QString path;
        // What the machine spares.
        std::uint64_t available;
        bool reducedReads;
    } cases[] = {
        // 500 x 375 pixels (0.6 MB) read of a photo whose open takes 144 MB.
        {"jpeg_reduced_as_it_decodes", jpeg, 60 * Megabyte, true},
        // 4.8 MB of pixels and their 2.4 MB copy in 8 bits, of an open of 19 MB.
        {"tiff_read_whole_with_its_8_bit_copy", tiff, 12 * Megabyte, true},
        {"tiff_without_room_for_its_8_bit_copy", tiff, 6 * Megabyte, false},
    };
    PhotoMemoryBudget::SetAvailableMemoryQuery(&AvailableMemoryForTest);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        availableMemory = c.available;
        ImageIO reduced;
        QString refusal;
        try {
            reduced.LoadReduced(c.path, 200);
        } catch (const ImageIOException& error) {
            refusal = error.Message();
        }
        EXPECT_EQ(refusal.isEmpty(), c.reducedReads) << refusal.toStdString();
        if (!c.reducedReads) {
            EXPECT_TRUE(refusal.startsWith("The photo is 1000 x 800 pixels")) << refusal.toStdString();
        }
        EXPECT_TRUE(LoadFailure(c.path).startsWith("The photo is ")) << "opened whole";
    }
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
}

// Real photos at the largest sizes the formats allow still load (libjpeg reads at most
// 65500 pixels a side); the checks above measure data, not dimensions.
TEST(ImageIOLoad, PhotosUpToTheLargestSidesStillLoad)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        int width;
        int height;
    } sizes[] = {{"wide.jpg", 65500, 8}, {"tall.jpg", 8, 65500}, {"wide.tif", 65535, 2}, {"tall.tif", 2, 65535}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        const QString path = folder.filePath(size.name);
        if (QString(size.name).endsWith(".jpg")) {
            TestJpegOptions options;
            options.width = size.width;
            options.height = size.height;
            WriteTestJpeg(path, options);
        } else {
            TestTiffOptions options = TiffOf(3, 8);
            options.width = size.width;
            options.height = size.height;
            options.compression = COMPRESSION_LZW;
            WriteTestTiff(path, options);
        }
        ImageIO io;
        io.Load(path);
        EXPECT_EQ(io.pixels->bounds, IntRect(0, 0, size.width, size.height));
    }
}

TEST(ImageIOLoad, AJpegMissingOnlyItsEndMarkerLoads)
{
    TempFolder folder;
    const QString path = folder.filePath("unended.jpg");
    WriteTestJpeg(path, TestJpegOptions{});
    const QByteArray whole = ReadFileBytes(path);
    WriteBytes(path, whole.left(whole.size() - 2));
    ImageIO io;
    io.Load(path);
    EXPECT_NEAR(Pixel(io, 2, 2)[0], 220, 4);
}

TEST(ImageIOLoad, EightBitJpegHoldsRedFirstAndKeepsWhatSavingNeeds)
{
    TempFolder folder;
    const QString path = folder.filePath("photo.jpg");
    TestJpegOptions options;
    options.colourProfile = IccProfileOfSize(3000);
    WriteTestJpeg(path, options);

    const CreatorToolSandbox creatorTool;
    ImageIO io;
    io.Load(path);
    EXPECT_EQ(io.fileName, "photo.jpg");
    EXPECT_EQ(io.pixels->bounds, IntRect(0, 0, options.width, options.height));
    EXPECT_EQ(io.pixels->bytesPerChannel, 1);
    EXPECT_EQ(io.pixels->channels, 3);
    EXPECT_NEAR(Pixel(io, 2, 2)[0], 220, 4); // top-left quadrant is red
    EXPECT_NEAR(Pixel(io, 2, 2)[1], 40, 4);
    EXPECT_NEAR(Pixel(io, 2, 2)[2], 30, 4);
    EXPECT_EQ(io.tiffCompression, 0);
    EXPECT_EQ(io.pixelFormat, PixelFormat::Rgb8());
    EXPECT_EQ(io.profileBytes, options.colourProfile);
    EXPECT_EQ(io.ProfileSize(), 3000);
    EXPECT_EQ(io.orientation, 1);
    QByteArray tool;
    EXPECT_TRUE(io.metadata.GetText(XmpPacket::BasicNamespace, "CreatorTool", tool));
    EXPECT_EQ(tool, "Caskel Ombrel");
}

class SixteenBitTiff : public ::testing::TestWithParam<int>
{
};

TEST_P(SixteenBitTiff, LoadsInTheRenderRange)
{
    TempFolder folder;
    const QString path = folder.filePath("deep.tif");
    TestTiffOptions options = TiffOf(3, 16);
    options.width = 2;
    options.height = 2;
    options.compression = GetParam();
    options.resolution = 300.0;
    options.samples = {65535, 32767, 1, 0, 65534, 32768, 2, 3, 4, 5, 6, 7};
    WriteTestTiff(path, options);

    ImageIO io;
    io.Load(path);
    ASSERT_EQ(io.pixels->bytesPerChannel, 2);
    const auto* row0 = reinterpret_cast<const std::uint16_t*>(io.pixels->PixelAddress(0, 0));
    const std::uint16_t expected[] = {32768, 16384, 1, 0, 32768, 16384};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(row0[i], expected[i]) << "sample " << i;
    EXPECT_EQ(io.tiffCompression, GetParam());
    EXPECT_EQ(io.pixelFormat, PixelFormat::Rgb16());
    EXPECT_DOUBLE_EQ(io.resolutionX, 300.0);
}

INSTANTIATE_TEST_SUITE_P(Compressions, SixteenBitTiff,
                         ::testing::Values(COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE));

// Which corner of the stored image ends up top left and top right after loading.
struct OrientationCase
{
    int orientation;
    bool swapsSides;
    int topLeftQuadrant;  // 0 top left, 1 top right, 2 bottom left, 3 bottom right
    int topRightQuadrant;
    int orientationAfter;
};

class Orientations : public ::testing::TestWithParam<OrientationCase>
{
};

TEST_P(Orientations, TurnThePixelsUprightOrKeepTheCode)
{
    const OrientationCase& c = GetParam();
    TempFolder folder;
    const QString path = folder.filePath("turned.jpg");
    const TestJpegOptions options;
    WriteTestJpeg(path, options);
    WriteTestOrientation(path, c.orientation);

    ImageIO io;
    io.Load(path);
    EXPECT_EQ(io.orientation, c.orientationAfter);
    const int width = c.swapsSides ? options.height : options.width;
    const int height = c.swapsSides ? options.width : options.height;
    ASSERT_EQ(io.pixels->bounds, IntRect(0, 0, width, height));
    const auto quadrantRed = [&](int quadrant) {
        return TestJpegSample(quadrant % 2 ? options.width - 1 : 0, quadrant / 2 ? options.height - 1 : 0, 0, options.width,
                              options.height);
    };
    EXPECT_NEAR(Pixel(io, 1, 1)[0], quadrantRed(c.topLeftQuadrant), 4);
    EXPECT_NEAR(Pixel(io, width - 2, 1)[0], quadrantRed(c.topRightQuadrant), 4);
}

INSTANTIATE_TEST_SUITE_P(Codes, Orientations,
                         ::testing::Values(OrientationCase{1, false, 0, 1, 1}, OrientationCase{2, false, 0, 1, 2},
                                           OrientationCase{3, false, 3, 2, 1}, OrientationCase{4, false, 0, 1, 4},
                                           OrientationCase{5, false, 0, 1, 5}, OrientationCase{6, true, 2, 0, 1},
                                           OrientationCase{7, false, 0, 1, 7}, OrientationCase{8, true, 1, 3, 1}));

// A turned photo is turned as its rows are decoded: the very pixels a turn of the stored
// picture gives, with memory for one picture, never for it both as stored and turned.
TEST(ImageIOLoad, TurnedPhotoIsHeldOnceInMemory)
{
    TempFolder folder;
    TestJpegOptions options;
    // Over a megabyte (memory of its own mapping) and a height no multiple of the strips
    // the rows are turned in.
    options.width = 1000;
    options.height = 701;
    const QString storedPath = folder.filePath("stored.jpg");
    WriteTestJpeg(storedPath, options);
    ImageIO stored;
    const std::size_t mappedFirst = PixelMemoryPool::MappedBytes();
    stored.Load(storedPath);
    // What the memory for one picture takes, however the pool rounds it.
    const std::size_t pictureBytes = PixelMemoryPool::MappedBytes() - mappedFirst;
    ASSERT_GT(pictureBytes, 0u);
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const QString path = folder.filePath(QStringLiteral("turned%1.jpg").arg(orientation));
        ASSERT_TRUE(QFile::copy(storedPath, path));
        WriteTestOrientation(path, orientation);
        ImageIO turned;
        const std::size_t mappedBefore = PixelMemoryPool::MappedBytes();
        turned.Load(path);
        EXPECT_LT(PixelMemoryPool::MappedBytes() - mappedBefore, 2 * pictureBytes);
        EXPECT_EQ(turned.orientation, 1);
        EXPECT_EQ(turned.turnedFrom, orientation);
        const boost::shared_ptr<BVImageBuffer> expected = TurnUpright(*stored.pixels, orientation);
        ASSERT_EQ(turned.pixels->bounds, expected->bounds);
        int wrongRows = 0;
        for (int y = 0; y < expected->bounds.bottom; ++y)
            wrongRows += std::memcmp(turned.pixels->PixelAddress(0, y), expected->PixelAddress(0, y),
                                     std::size_t(expected->bounds.Width()) * 3)
                         != 0;
        EXPECT_EQ(wrongRows, 0);
    }
}

TEST(ImageIOLoad, NothingOfAnEarlierPhotoSurvivesTheNextLoad)
{
    TempFolder folder;
    const QString first = folder.filePath("first.jpg");
    TestJpegOptions options;
    options.colourProfile = IccProfileOfSize(200);
    WriteTestJpeg(first, options);
    WriteTestOrientation(first, 5);
    const QString second = folder.filePath("second.jpg");
    WriteTestJpeg(second, TestJpegOptions{});

    ImageIO io;
    io.Load(first);
    ASSERT_TRUE(io.metadata.Has(XmpPacket::TiffNamespace, "Orientation"));
    io.Load(second);
    EXPECT_FALSE(io.metadata.Has(XmpPacket::TiffNamespace, "Orientation"));
    EXPECT_EQ(io.orientation, 1);
    EXPECT_EQ(io.ProfileSize(), 0);
    EXPECT_EQ(io.fileName, "second.jpg");
}

} // namespace

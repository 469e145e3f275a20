#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <tiffio.h>

#include "formats/codec/ImageDecoder.h"
#include "formats/photo/OpenImageDecoder.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/model/BVImageBuffer.h"
#include "platform/OpenFolder.h"
#include "support/BufferPixelBytes.h"
#include "support/CaseName.h"
#include "support/CreatorToolSandbox.h"
#include "support/EnglishSystemMessages.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"
#include "support/ImagingPrinters.h"
#include "support/PermissionsBinding.h"
#include "support/PrivateSystemTemporaryFolder.h"
#include "support/RunAgainInUserNamespace.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TestIccProfiles.h"
#include "support/TestImageFiles.h"
#include "threads/RowProgress.h"

namespace {

const QString WritePrefix = "Unable to write image. Please make sure it is not open in another application. ";

std::vector<std::uint16_t> FileSamples16(const QString& path)
{
    std::vector<std::uint16_t> samples;
    auto decoder = OpenImageDecoder(path);
    const int perRow = decoder->Width() * 3;
    decoder->ReadRows([&](int, const unsigned char* row) {
        for (int i = 0; i < perRow; ++i) {
            std::uint16_t value;
            std::memcpy(&value, row + 2 * i, 2);
            samples.push_back(value);
        }
    });
    return samples;
}

struct TiffRoundTrip
{
    const char* name;
    int bits;
    int sourceCompression;
    int savedCompression;
    // 13 pixels of 8-bit samples need a filler byte per row; 16 need none, and the saved
    // rows are the buffer's own.
    int width = 13;
};

class TiffSaving : public ::testing::TestWithParam<TiffRoundTrip>
{
};

TEST_P(TiffSaving, KeepsEveryPixelAndMapsTheCompression)
{
    const TiffRoundTrip& c = GetParam();
    PrivateSystemTemporaryFolder systemTemporary;
    TempFolder folder;
    const QString source = folder.filePath("source.tif");
    TestTiffOptions options;
    options.width = c.width;
    options.height = 16;
    options.rowsPerStrip = 8; // JPEG-compressed strips come in whole blocks
    options.bitsPerSample = c.bits;
    options.compression = c.sourceCompression;
    options.resolution = 240.0;
    WriteTestTiff(source, options);

    ImageIO io;
    io.Load(source);
    const QString target = folder.filePath("saved.tif");
    io.Save(source, target, io.pixels, 0.9f);

    ImageIO saved;
    saved.Load(target);
    EXPECT_EQ(saved.tiffCompression, c.savedCompression);
    EXPECT_DOUBLE_EQ(saved.resolutionX, 240.0);
    EXPECT_EQ(saved.pixels->bounds, io.pixels->bounds);
    EXPECT_EQ(PixelBytes(*saved.pixels), PixelBytes(*io.pixels));
    if (c.bits == 16 && c.sourceCompression != COMPRESSION_JPEG) {
        // The file's samples come back within one step of the source's 0..65535.
        const std::vector<std::uint16_t> before = FileSamples16(source);
        const std::vector<std::uint16_t> after = FileSamples16(target);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_NEAR(after[i], before[i], 1) << "sample " << i;
    }
    EXPECT_EQ(FolderEntries(folder.path()), (QStringList{"saved.tif", "source.tif"}));
    EXPECT_TRUE(systemTemporary.Entries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffSaving,
    ::testing::Values(TiffRoundTrip{"none8", 8, COMPRESSION_NONE, COMPRESSION_NONE},
                      TiffRoundTrip{"lzw8", 8, COMPRESSION_LZW, COMPRESSION_LZW},
                      TiffRoundTrip{"deflate8", 8, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_ADOBE_DEFLATE},
                      TiffRoundTrip{"none8_unpadded", 8, COMPRESSION_NONE, COMPRESSION_NONE, 16},
                      TiffRoundTrip{"none16", 16, COMPRESSION_NONE, COMPRESSION_NONE},
                      TiffRoundTrip{"lzw16", 16, COMPRESSION_LZW, COMPRESSION_LZW},
                      TiffRoundTrip{"deflate16", 16, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_ADOBE_DEFLATE},
                      TiffRoundTrip{"jpeg_compressed8", 8, COMPRESSION_JPEG, COMPRESSION_LZW}), CaseName());

TEST(ImageIOSave, SixteenBitRenderRangeFillsTheFileRange)
{
    TempFolder folder;
    const QString source = folder.filePath("source.tif");
    TestTiffOptions options;
    options.width = 2;
    options.height = 1;
    options.bitsPerSample = 16;
    WriteTestTiff(source, options);
    ImageIO io;
    io.Load(source);
    auto* samples = reinterpret_cast<std::uint16_t*>(io.pixels->PixelAddress(0, 0));
    const std::uint16_t render[] = {0, 1, 16384, 32767, 32768, 40000};
    std::memcpy(samples, render, sizeof render);
    io.Save(source, folder.filePath("saved.tif"), io.pixels, 0.9f);
    // 40000 lies beyond the render range: it saturates instead of wrapping around.
    EXPECT_EQ(FileSamples16(folder.filePath("saved.tif")),
              (std::vector<std::uint16_t>{0, 2, 32768, 65533, 65535, 65535}));
}

// A TIFF named as a JPEG is read as the TIFF it is; its rendered copy, named .jpg like it,
// is a JPEG, 16-bit pictures brought to the 8 bits a JPEG holds.
TEST(ImageIOSave, ATiffNamedAsAJpegLoadsAsWhatItIsAndSavesAsAJpeg)
{
    for (const int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        TempFolder folder;
        const QString source = folder.filePath("scan.jpg");
        TestTiffOptions options;
        options.width = 4;
        options.height = 2;
        options.bitsPerSample = bits;
        options.samples.assign(4 * 2 * 3, bits == 8 ? 200u : 200u * 257u);
        WriteTestTiff(source, options);
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.pixels->bytesPerChannel, bits / 8);
        const QString target = folder.filePath("scan_copy.jpg");
        io.Save(source, target, io.pixels, 0.9f);
        EXPECT_TRUE(ReadFileBytes(target).startsWith("\xFF\xD8\xFF"));
        ImageIO saved;
        saved.Load(target);
        EXPECT_EQ(saved.pixels->bytesPerChannel, 1);
        EXPECT_NEAR(saved.pixels->PixelAddress(3, 1)[2], 200, 2);
    }
}

struct OrientationSaved
{
    int stored;
    const char* savedOrientation;
};

class JpegSaving : public ::testing::TestWithParam<OrientationSaved>
{
protected:
    CreatorToolSandbox creatorTool;
};

// The rendered pixels stay in the source's colour space, so its profile goes with them.
TEST_P(JpegSaving, StampsCreatorToolAndTheOrientationThePixelsNowHaveAndKeepsTheProfile)
{
    TempFolder folder;
    const QString source = folder.filePath("photo.jpg");
    TestJpegOptions options;
    options.colourProfile = IccProfileOfSize(5000);
    WriteTestJpeg(source, options);
    WriteTestOrientation(source, GetParam().stored);

    ImageIO io;
    io.Load(source);
    const QString target = folder.filePath("rendered.jpg");
    io.Save(source, target, io.pixels, 0.9f);

    EXPECT_EQ(ReadTestXmpProperty(target, XmpPacket::BasicNamespace, "CreatorTool"), "Caskel Ombrel");
    EXPECT_EQ(ReadTestXmpProperty(target, XmpPacket::TiffNamespace, "Orientation"), GetParam().savedOrientation);
    ImageIO saved;
    saved.Load(target);
    EXPECT_EQ(saved.pixels->bounds, io.pixels->bounds);
    EXPECT_NEAR(saved.pixels->PixelAddress(1, 1)[0], io.pixels->PixelAddress(1, 1)[0], 4);
    EXPECT_EQ(saved.profileBytes, options.colourProfile);
}

INSTANTIATE_TEST_SUITE_P(Orientations, JpegSaving,
                         ::testing::Values(OrientationSaved{1, "1"}, OrientationSaved{6, "1"},
                                           OrientationSaved{8, "1"}, OrientationSaved{5, "5"}));

// A TIFF may carry a profile larger than a JPEG's 255 chunks hold. Saved under its own JPEG
// name, the copy goes without it, and the user is told so when the photo is read, as of
// any metadata its copy will lack; a TIFF name keeps it.
TEST(ImageIOSave, AProfileTooLargeForAJpegIsLeftOutWithALine)
{
    const QByteArray profile = IccProfileOfSize(255 * (0xFFFF - 2 - 14) + 1);
    for (const char* name : {"photo.jpg", "photo.tif"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const QString source = folder.filePath(name);
        TestTiffOptions options;
        options.colourProfile = profile;
        WriteTestTiff(source, options);
        const bool jpeg = QFileInfo(source).suffix() == QLatin1String("jpg");
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.profileBytes, profile);
        EXPECT_EQ(io.metadataRefused,
                  jpeg ? QStringLiteral("its ICC profile of 16 MB is larger than a JPEG file can hold") : QString());
        const QString target = folder.filePath(QStringLiteral("saved.") + QFileInfo(source).suffix());
        io.Save(source, target, io.pixels, 0.9f);
        EXPECT_EQ(OpenImageDecoder(target)->ColourProfile(), jpeg ? QByteArray() : profile);
    }
}

// A profile that does not hold what it declares is neither handed to the colour engine nor
// carried into the saved copy: the photo opens and saves without it, and says so.
TEST(ImageIOSave, ABrokenProfileIsLeftOutWithALine)
{
    const struct
    {
        const char* name;
        QByteArray profile;
    } cases[] = {
        {"bytes_that_are_no_profile", QByteArray(1000, 'A')},
        {"a_grid_larger_than_its_table",
         WithRawIccTag(WideGamutIccProfile(), "A2B0", IccTableTag(true, 3, 15, 255, 8))},
    };
    for (const auto& c : cases) {
        for (const char* name : {"photo.jpg", "photo.tif"}) {
            SCOPED_TRACE(std::string(c.name) + " " + name);
            TempFolder folder;
            const QString source = folder.filePath(name);
            if (QFileInfo(source).suffix() == QLatin1String("jpg")) {
                TestJpegOptions options;
                options.colourProfile = c.profile;
                WriteTestJpeg(source, options);
            } else {
                TestTiffOptions options;
                options.colourProfile = c.profile;
                WriteTestTiff(source, options);
            }
            ASSERT_EQ(OpenImageDecoder(source)->ColourProfile(), c.profile);
            ImageIO io;
            io.Load(source);
            ASSERT_TRUE(io.pixels);
            EXPECT_EQ(io.ProfileSize(), 0);
            EXPECT_EQ(io.metadataRefused, QStringLiteral("its ICC profile is broken"));
            const QString target = folder.filePath(QStringLiteral("saved.") + QFileInfo(source).suffix());
            io.Save(source, target, io.pixels, 0.9f);
            EXPECT_EQ(OpenImageDecoder(target)->ColourProfile(), QByteArray());
        }
    }
}

// A profile in two chunks, one of them given another place or count: libjpeg's own reader
// would take no profile from them, and neither does the program, but it says so.
TEST(ImageIOSave, AProfileWhoseChunksDoNotMakeItWholeIsLeftOutWithALine)
{
    const struct
    {
        const char* name;
        int chunk;
        char place;
        char count;
        const char* refused;
    } cases[] = {
        {"whole", 1, 2, 2, ""},
        {"second_chunk_repeats_the_first", 1, 1, 2, "its ICC profile is incomplete"},
        {"a_third_chunk_missing", 1, 2, 3, "its ICC profile is incomplete"},
        {"a_chunk_placed_at_0", 0, 0, 2, "its ICC profile is incomplete"},
    };
    const QByteArray profile = IccProfileOfSize(70000);
    const QByteArray header("ICC_PROFILE", 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString source = folder.filePath("photo.jpg");
        TestJpegOptions options;
        options.colourProfile = profile;
        WriteTestJpeg(source, options);
        QByteArray bytes = ReadFileBytes(source);
        int at = bytes.indexOf(header);
        for (int chunk = 0; chunk < c.chunk; ++chunk)
            at = bytes.indexOf(header, at + 1);
        ASSERT_GT(at, 0);
        bytes[at + header.size()] = c.place;
        bytes[at + header.size() + 1] = c.count;
        folder.writeFile("photo.jpg", bytes);
        ImageIO io;
        io.Load(source);
        ASSERT_TRUE(io.pixels);
        EXPECT_EQ(io.metadataRefused, QString::fromLatin1(c.refused));
        EXPECT_EQ(io.profileBytes, *c.refused ? QByteArray() : profile);
    }
}

// Exif knows orientations 1 to 8. A photo that stores another code is shown as stored, so
// its rendered copy says upright in every place a reader may look: the XMP packet and the
// file's own tags.
TEST(ImageIOSave, AnOrientationExifDoesNotKnowIsWrittenAsUpright)
{
    for (const int stored : {0, 9, 255}) {
        for (const char* target : {"rendered.jpg", "rendered.tif"}) {
            SCOPED_TRACE(std::to_string(stored) + " into " + target);
            TempFolder folder;
            const QString source = folder.filePath("photo.jpg");
            WriteTestJpeg(source, TestJpegOptions{});
            WriteTestOrientation(source, stored);
            ImageIO io;
            io.Load(source);
            EXPECT_EQ(io.orientation, 1);
            EXPECT_EQ(io.pixels->bounds, IntRect(0, 0, TestJpegOptions{}.width, TestJpegOptions{}.height));
            const QString saved = folder.filePath(target);
            io.Save(source, saved, io.pixels, 0.9f);
            EXPECT_EQ(ReadTestXmpProperty(saved, XmpPacket::TiffNamespace, "Orientation"), "1");
            EXPECT_EQ(ReadTestNativeOrientation(saved), 1);
        }
    }
}

class OverTheSource : public ::testing::TestWithParam<const char*>
{
};

// The host writes a rendered photo, possibly smaller than the source, over the source's
// own file. The source's metadata (its old size among it) must not override the new size.
TEST_P(OverTheSource, ReplacesItWithTheNewPixelsAtTheirOwnSizeAndLeavesNoCopies)
{
    PrivateSystemTemporaryFolder systemTemporary;
    TempFolder folder;
    const QString source = folder.filePath(GetParam());
    if (source.endsWith(".jpg"))
        WriteTestJpeg(source, TestJpegOptions{});
    else
        WriteTestTiff(source, TestTiffOptions{});
    WriteTestOrientation(source, 5);
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(source, permissions | QFileDevice::ExeGroup));
    ImageIO io;
    io.Load(source);
    io.outputPixels = boost::make_shared<BVImageBuffer>(0, 0, 5, 3, 1, 3);
    std::memset(io.outputPixels->data, 255, static_cast<size_t>(io.outputPixels->rowBytes) * 3);

    io.Save(source, source, nullptr, 0.9f);

    ImageIO reloaded;
    reloaded.Load(source);
    EXPECT_EQ(reloaded.pixels->bounds, IntRect(0, 0, 5, 3));
    EXPECT_NEAR(reloaded.pixels->PixelAddress(3, 2)[1], 255, 2);
    EXPECT_EQ(reloaded.orientation, 5);
    // The photo keeps its permissions: the toolkit's own rewrite of the file must not reset them.
    // Owner, group and others; Qt's "User" flags repeat the owner's for the current user.
    const QFileDevice::Permissions stored = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(source) & stored, permissions | QFileDevice::ExeGroup);
    EXPECT_EQ(FolderEntries(folder.path()), QStringList{GetParam()});
    EXPECT_TRUE(systemTemporary.Entries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Containers, OverTheSource, ::testing::Values("photo.jpg", "photo.tif"));

// A folder a photo came in may hold a link under the name its saved copy takes. The copy
// takes the link's place; the file the link names, be it the very photo being saved or one
// in another folder, keeps its bytes.
TEST(ImageIOSave, ALinkUnderTheOutputNameIsReplacedAndWhatItNamesKept)
{
    struct Case
    {
        const char* name;
        bool toTheSource;
    };
    const Case cases[] = {{"a link to the photo being saved", true}, {"a link to a photo elsewhere", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder elsewhere;
        const QString source = folder.filePath("photo.jpg");
        WriteTestJpeg(source, TestJpegOptions{});
        const QString named = c.toTheSource ? source : elsewhere.filePath("other.jpg");
        if (!c.toTheSource)
            WriteTestJpeg(named, TestJpegOptions{});
        const QByteArray namedBefore = ReadFileBytes(named);
        const QString target = folder.filePath("photo-Ombrel.jpg");
        ASSERT_TRUE(QFile::link(named, target));
        ImageIO io;
        io.Load(source);
        io.outputPixels = boost::make_shared<BVImageBuffer>(0, 0, 5, 3, 1, 3);
        std::memset(io.outputPixels->data, 255, static_cast<size_t>(io.outputPixels->rowBytes) * 3);

        io.Save(source, target, nullptr, 0.9f);

        EXPECT_EQ(ReadFileBytes(named), namedBefore);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        ImageIO reloaded;
        reloaded.Load(target);
        EXPECT_EQ(reloaded.pixels->bounds, IntRect(0, 0, 5, 3));
    }
}

TEST(ImageIOSave, NamesOutsideAsciiReachEveryLibrary)
{
    TempFolder folder;
    const QString source = folder.filePath(QString::fromUtf8("Été à Zürich/プール.jpg"));
    QDir().mkpath(QFileInfo(source).absolutePath());
    WriteTestJpeg(source, TestJpegOptions{});
    WriteTestOrientation(source, 6);
    ImageIO io;
    io.Load(source);
    EXPECT_EQ(io.pixels->bounds, IntRect(0, 0, 16, 32)); // the orientation was read
    const QString target = folder.filePath(QString::fromUtf8("Été à Zürich/プール ✓.tif"));
    {
        const CreatorToolSandbox creatorTool(QString::fromUtf8("Caskel Ombrel ✓"));
        io.Save(source, target, io.pixels, 0.9f);
    }
    EXPECT_EQ(ReadTestXmpProperty(target, XmpPacket::BasicNamespace, "CreatorTool"), QString::fromUtf8("Caskel Ombrel ✓").toUtf8());
    ImageIO saved;
    saved.Load(target);
    EXPECT_EQ(PixelBytes(*saved.pixels), PixelBytes(*io.pixels));
}

TEST(ImageIOSave, ResolutionTheEncoderRefusesIsRaisedToSeventyTwo)
{
    TempFolder folder;
    const QString source = folder.filePath("photo.jpg");
    WriteTestJpeg(source, TestJpegOptions{});
    ImageIO io;
    io.Load(source);
    io.resolutionX = 0.0;
    io.resolutionY = 300.0;
    io.Save(source, folder.filePath("saved.tif"), io.pixels, 0.9f);
    auto decoder = OpenImageDecoder(folder.filePath("saved.tif"));
    EXPECT_DOUBLE_EQ(decoder->ResolutionX(), 72.0);
    EXPECT_DOUBLE_EQ(decoder->ResolutionY(), 300.0);
    EXPECT_EQ(decoder->CompressionTag(), COMPRESSION_LZW); // a JPEG source has no tag of its own
}

// A failed save names the reason, leaves the target as it was, and leaves no file behind:
// neither beside the target nor in the system's temporary folder.
struct SaveScene
{
    TempFolder folder;
    QString source;
    QString target;
    ImageIO io;
    boost::shared_ptr<BVImageBuffer> pixels;
};

struct SaveFailure
{
    const char* name;
    std::function<void(SaveScene&)> arrange;
    // A regular expression the whole message must match; @SOURCE@ and @TMP@ stand for the
    // source path and the system temporary folder, @ANY@ for any text.
    QString pattern;
    // When not 0, files cannot grow beyond this many bytes during the save.
    rlim_t fileSizeLimit = 0;
};

// The messages carry the system's reasons, compared word for word in English.
class ImageIOSaveFailures : public ::testing::TestWithParam<SaveFailure>
{
    EnglishSystemMessages english;
};

// Metadata far larger than the pixels of a test photo.
QByteArray LongLabel()
{
    return QByteArray(300 * 1024, 'x');
}

// Writes to the file until the disk holding it is full.
void FillFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (file.write(block) == block.size()) {
    }
}

boost::shared_ptr<BVImageBuffer> Noise(int width, int height, int bytesPerChannel)
{
    auto buffer = boost::make_shared<BVImageBuffer>(0, 0, width, height, bytesPerChannel, 3);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3 * bytesPerChannel; ++i)
            buffer->PixelAddress(0, y)[i] = static_cast<unsigned char>(TestSample(i, y, 0, 255));
    return buffer;
}

TEST_P(ImageIOSaveFailures, LeaveTheTargetAsItWas)
{
    PrivateSystemTemporaryFolder systemTemporary;
    SaveScene scene;
    scene.source = scene.folder.filePath("photo.jpg");
    WriteTestJpeg(scene.source, TestJpegOptions{});
    scene.io.Load(scene.source);
    scene.pixels = scene.io.pixels;
    scene.target = scene.folder.writeFile("out.jpg", "the user's earlier file");
    GetParam().arrange(scene);
    const QStringList entriesBefore = FolderEntries(scene.folder.path());
    const QByteArray targetBefore = QFile::exists(scene.target) ? ReadFileBytes(scene.target) : QByteArray();

    QString message = "(saved)";
    try {
        std::unique_ptr<FileSizeLimit> limit;
        if (GetParam().fileSizeLimit != 0)
            limit = std::make_unique<FileSizeLimit>(GetParam().fileSizeLimit);
        scene.io.Save(scene.source, scene.target, scene.pixels, 0.9f);
    } catch (const ImageIOException& error) {
        message = error.Message();
    }
    QString pattern = QRegularExpression::escape(GetParam().pattern);
    pattern.replace(QRegularExpression::escape("@SOURCE@"), QRegularExpression::escape(scene.source));
    pattern.replace(QRegularExpression::escape("@TMP@"), QRegularExpression::escape(systemTemporary.Path()));
    pattern.replace(QRegularExpression::escape("@ANY@"), ".*");
    EXPECT_TRUE(QRegularExpression("^" + pattern + "$").match(message).hasMatch()) << message.toStdString();
    if (!targetBefore.isEmpty()) {
        EXPECT_EQ(ReadFileBytes(scene.target), targetBefore);
    }
    EXPECT_EQ(FolderEntries(scene.folder.path()), entriesBefore);
    EXPECT_TRUE(systemTemporary.Entries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ImageIOSaveFailures,
    ::testing::Values(
        SaveFailure{"png_target",
                    [](SaveScene& s) { s.target = s.folder.writeFile("out.png", "an earlier picture"); },
                    "Unsupported image format."},
        SaveFailure{"source_deleted", [](SaveScene& s) { QFile::remove(s.source); },
                    WritePrefix
                        + "Unable to copy original image @SOURCE@ to tmp directory: @TMP@/brevane_tmp_image_@ANY@.jpg. "
                          "No such file or directory."},
        SaveFailure{"source_no_longer_a_photo",
                    [](SaveScene& s) {
                        QFile file(s.source);
                        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                        file.write("overwritten by something else");
                    },
                    "Unsupported image format. The file is neither a JPEG nor a TIFF."},
        SaveFailure{"missing_folder", [](SaveScene& s) { s.target = s.folder.filePath("gone/out.jpg"); },
                    "Cannot initialize filestream. Error code: 2. No such file or directory."},
        SaveFailure{"beyond_jpeg_size", [](SaveScene& s) { s.pixels = Noise(70000, 1, 1); },
                    WritePrefix + "Cannot set size:70000 x 1. Error code: 22."},
        SaveFailure{"nothing_to_save",
                    [](SaveScene& s) {
                        s.pixels.reset();
                        s.io.outputPixels.reset();
                    },
                    "The file could not be read or written."},
        SaveFailure{"over_the_source_on_a_full_disk",
                    [](SaveScene& s) {
                        s.target = s.source;
                        s.pixels = Noise(600, 600, 1);
                    },
                    "Cannot @ANY@. Error code: 27. File too large.", 64 * 1024},
        // The pixels fit, their metadata, written with them, does not: no photo without it is
        // reported as saved.
        SaveFailure{"metadata_on_a_full_disk",
                    [](SaveScene& s) { s.io.metadata.SetText(XmpPacket::BasicNamespace, "Label", LongLabel()); },
                    "Cannot write pixels. Error code: 27. File too large.", 64 * 1024},
        SaveFailure{"temporary_folder_full", [](SaveScene&) {},
                    "Unable to copy original image @SOURCE@ to tmp directory: "
                    "@TMP@/brevane_tmp_image_@ANY@.jpg. File too large.",
                    100}), CaseName());

// On a disk that is really full, through the system's own error: the save fails with the
// cause and leaves no file behind, wherever the space ran out.
TEST(ImageIOSave, OnAFullDiskFailsWithTheCauseAndLeavesNoFile)
{
    const EnglishSystemMessages english;
    const struct
    {
        const char* name;
        // The small disk holds the target's folder, else the system temporary folder.
        bool targetOnSmallDisk;
        const char* message;
    } cases[] = {{"metadata does not fit beside the pixels", true,
                  "Cannot write pixels. Error code: 28. No space left on device."},
                 {"temporary folder full", false, "Unable to copy original image "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made first: a folder made inside the temporary folder would lie under the small disk.
        TempFolder folder;
        PrivateSystemTemporaryFolder systemTemporary;
        const QString source = folder.filePath("photo.jpg");
        WriteTestJpeg(source, TestJpegOptions{});
        const QString small = c.targetOnSmallDisk ? folder.filePath("small") : systemTemporary.Path();
        QDir().mkpath(small);
        const QString target = (c.targetOnSmallDisk ? small : folder.path()) + "/out.jpg";
        ImageIO io;
        io.Load(source);
        io.metadata.SetText(XmpPacket::BasicNamespace, "Label", LongLabel());
        QString message = "(saved)";
        const bool ran = RunOnSmallTmpfs(small, 128 * 1024, [&] {
            // The temporary folder is filled to the last byte.
            if (!c.targetOnSmallDisk)
                FillFile(small + "/filler");
            try {
                io.Save(source, target, io.pixels, 0.9f);
            } catch (const ImageIOException& error) {
                message = error.Message();
            }
            EXPECT_FALSE(QFile::exists(target));
            EXPECT_EQ(FolderEntries(small), c.targetOnSmallDisk ? QStringList() : QStringList{"filler"});
        });
        if (!ran) {
            RunAgainInUserNamespace();
            return;
        }
        EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QLatin1String("No space left on device."))) << message.toStdString();
    }
}

// The save's private copy of its photo keeps the holes of a sparse file, which cost the
// disk nothing: a photo followed by a hole of a gigabyte is saved through a temporary
// folder of a megabyte, as its copy takes no more of it than the photo's own bytes.
TEST(ImageIOSave, APhotosCopyKeepsTheHolesOfASparseFile)
{
    TempFolder folder;
    PrivateSystemTemporaryFolder systemTemporary;
    const QString source = folder.filePath("photo.jpg");
    WriteTestJpeg(source, TestJpegOptions{});
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(file.size() + (qint64(1) << 30)));
    file.close();
    ImageIO io;
    io.Load(source);
    const QString target = folder.filePath("out.jpg");
    QString message = "(saved)";
    const bool ran = RunOnSmallTmpfs(systemTemporary.Path(), 1024 * 1024, [&] {
        try {
            io.Save(source, target, io.pixels, 0.9f);
        } catch (const ImageIOException& error) {
            message = error.Message();
        }
        EXPECT_EQ(FolderEntries(systemTemporary.Path()), QStringList());
    });
    if (!ran) {
        RunAgainInUserNamespace();
        return;
    }
    EXPECT_EQ(message.toStdString(), "(saved)");
    EXPECT_TRUE(QFile::exists(target));
}

TEST(ImageIOSave, AReadOnlyFolderOrPhotoFailsAtTheFileStreamAndKeepsThePhoto)
{
    const EnglishSystemMessages english;
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions writable = readOnly | QFileDevice::WriteOwner;
    const struct
    {
        const char* name;
        QFileDevice::Permissions folder;
        QFileDevice::Permissions photo;
    } cases[] = {{"read-only folder", readOnly, writable}, {"write-protected photo", writable, readOnly}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString source = folder.filePath("photo.jpg");
        WriteTestJpeg(source, TestJpegOptions{});
        const QByteArray before = ReadFileBytes(source);
        ImageIO io;
        io.Load(source);
        QFile::setPermissions(source, c.photo);
        QFile::setPermissions(folder.path(), c.folder);
        EXPECT_TRUE(RunWithPermissionsBinding([&] {
            try {
                io.Save(source, source, Noise(8, 8, 1), 0.9f);
                ADD_FAILURE() << c.name << ": saved over a photo that may not be written";
            } catch (const ImageIOException& error) {
                EXPECT_EQ(error.Message(), "Cannot initialize filestream. Error code: 13. Permission denied.")
                    << c.name;
            }
        }));
        QFile::setPermissions(folder.path(), writable);
        EXPECT_EQ(ReadFileBytes(source), before);
        EXPECT_EQ(FolderEntries(folder.path()), QStringList{"photo.jpg"});
    }
}

// A copy a killed save left goes at the next start; a copy a save running now may still
// read, another program's file and a link stay.
TEST(ImageIORemoveStaleCopies, RemovesOnlyOldCopiesOfItsOwnNaming)
{
    const PrivateSystemTemporaryFolder temporary;
    const QDir folder(temporary.Path());
    const auto make = [&](const QString& name, int ageSeconds) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("copy");
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    };
    make("brevane_tmp_image_old001.jpg", 2 * 3600);
    make("brevane_tmp_image_new001.jpg", 60);
    make("other_program_old.jpg", 2 * 3600);
    TempFolder elsewhere;
    const QString target = elsewhere.writeFile("kept.jpg", "kept");
    ASSERT_TRUE(QFile::link(target, folder.filePath("brevane_tmp_image_link01.jpg")));

    ImageIO::RemoveStaleCopies();

    EXPECT_EQ(temporary.Entries(), QStringList({"brevane_tmp_image_link01.jpg", "brevane_tmp_image_new001.jpg",
                                                "other_program_old.jpg"}));
    EXPECT_TRUE(QFile::exists(target));
}

} // namespace

namespace {

// A photo saved into a folder judged before, through its descriptor, is the photo a save
// by path makes, metadata written after the pixels (a TIFF's) included; it lands in the
// folder judged even once that folder's path names another.
TEST(ImageIOSave, ThroughTheJudgedFolderEachFormatIsWrittenWhole)
{
    CreatorToolSandbox creatorTool;
    for (const char* name : {"photo.jpg", "photo.tif"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const QString source = folder.filePath(QString("source.") + QFileInfo(name).suffix());
        if (QString(name).endsWith(".tif"))
            WriteTestTiff(source, TestTiffOptions{});
        else
            WriteTestJpeg(source, TestJpegOptions{});
        ImageIO io;
        io.Load(source);
        QDir().mkpath(folder.filePath("out"));
        const OpenFolder judged(folder.filePath("out"));
        ASSERT_TRUE(QDir(folder.path()).rename("out", "moved"));
        QDir().mkpath(folder.filePath("out"));
        io.Save(source, judged, name, io.pixels, 0.9f);
        const QString saved = folder.filePath(QString("moved/") + name);
        EXPECT_EQ(FolderEntries(folder.filePath("moved")), QStringList{name}) << "no temporary file is left";
        EXPECT_TRUE(FolderEntries(folder.filePath("out")).isEmpty());
        ImageIO read;
        read.Load(saved);
        EXPECT_EQ(read.pixels->bounds, io.pixels->bounds);
        EXPECT_EQ(ReadTestXmpProperty(saved, XmpPacket::BasicNamespace, "CreatorTool"), "Caskel Ombrel");
    }
}

} // namespace

namespace {

struct RowsMadeCase
{
    const char* name;
    // The rows made before the making ends; all of them for a making that completes.
    int rowsMade;
    // How it ends short of them: failed or cancelled.
    bool cancelled;
};

class SavingAsMade : public ::testing::TestWithParam<RowsMadeCase>
{
};

// A save that takes each row as it is made (a photo written while it renders) writes the
// file a save of the whole picture writes; one whose making fails or is cancelled part way
// fails and leaves the file it was to replace as it was, with no copy beside it.
TEST_P(SavingAsMade, WritesTheWholeSavesFileOrLeavesTheTargetAsItWas)
{
    const RowsMadeCase& c = GetParam();
    PrivateSystemTemporaryFolder systemTemporary;
    for (const char* name : {"photo.jpg", "photo.tif"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const QString source = folder.filePath(name);
        const bool tiff = QString(name).endsWith(".tif");
        if (tiff)
            WriteTestTiff(source, TestTiffOptions{});
        else
            WriteTestJpeg(source, TestJpegOptions{});
        ImageIO io;
        io.Load(source);
        const QString whole = folder.filePath(QString("whole.") + QFileInfo(name).suffix());
        io.Save(source, whole, io.pixels, 0.9f);
        const QByteArray before = ReadFileBytes(source);

        RowProgress rows(io.pixels->bounds.Height());
        std::thread maker([&rows, &c] {
            // Each row only once the writer waits for it, a row at a time.
            for (int made = 0; made < c.rowsMade && made < rows.Rows();)
                rows.Complete(made = rows.WaitForReaderBeyond(made));
            if (c.cancelled)
                rows.Cancel();
            else
                rows.Fail("the render failed");
        });
        bool failed = false;
        try {
            // Over the source itself, as the batch may write it.
            io.Save(source, source, io.pixels, 0.9f, &rows);
        } catch (const ImageIOException&) {
            failed = true;
        }
        maker.join();
        if (c.rowsMade >= io.pixels->bounds.Height()) {
            EXPECT_FALSE(failed);
            EXPECT_EQ(ReadFileBytes(source), ReadFileBytes(whole));
        } else {
            EXPECT_TRUE(failed);
            EXPECT_EQ(ReadFileBytes(source), before) << "the photo did not stay as it was";
        }
        EXPECT_EQ(FolderEntries(folder.path()).size(), 2) << FolderEntries(folder.path()).join(' ').toStdString();
        EXPECT_TRUE(systemTemporary.Entries().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Makings, SavingAsMade,
                         ::testing::Values(RowsMadeCase{"Completed", 1 << 20, false},
                                           RowsMadeCase{"FailedAtTheFirstRow", 0, false},
                                           RowsMadeCase{"FailedPartWay", 3, false},
                                           RowsMadeCase{"CancelledPartWay", 3, true}),
                         CaseName());

} // namespace

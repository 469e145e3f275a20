#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QStringList>
#include <boost/make_shared.hpp>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "support/CaseName.h"
#include "support/CreatorToolSandbox.h"
#include "support/MetadataTools.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/TestExifBlocks.h"
#include "support/TestImageFiles.h"

namespace {

// The largest Exif block a JPEG segment holds.
constexpr int FullExifBlock = 65533;

// The size of the photo's Exif block as its file holds it.
int ExifBlockSize(const QString& photo)
{
    ImageIO io;
    io.Load(photo);
    return io.exifBlock.size();
}

// A camera photo of 32 x 16 pixels stored turned a quarter (orientation 6), with the
// maker's own notes (values inside and outside their entries, at offsets counted from the
// block's start), the tags around the picture, an interoperability directory, a thumbnail
// and the user's XMP. A photo that fills its Exif segment has no thumbnail, whose going
// would leave room, and an owner's name in its maker notes long enough to fill it.
QString WriteCameraPhoto(const TempFolder& folder, bool fillsSegment = false)
{
    const QString photo = folder.filePath("camera.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    TestJpegOptions thumbnail;
    thumbnail.width = 16;
    thumbnail.height = 8;
    WriteTestJpeg(folder.filePath("camera-thumb.jpg"), thumbnail);
    QStringList arguments;
    for (const char* command :
         {"set Exif.Image.Make Canon", "set Exif.Image.Model Test Body", "set Exif.Image.Orientation 6",
          "set Exif.Image.XResolution 300/1", "set Exif.Image.YResolution 300/1", "set Exif.Image.ResolutionUnit 2",
          "set Exif.Image.Artist A. Photographer", "set Exif.Photo.DateTimeOriginal 2021:06:05 04:03:02",
          "set Exif.Photo.DateTimeDigitized 2021:06:05 04:03:02", "set Exif.Photo.UserComment charset=Ascii at the beach",
          "set Exif.Photo.FNumber 28/10", "set Exif.Photo.FocalLength 50/1", "set Exif.Photo.PixelXDimension 32",
          "set Exif.Photo.PixelYDimension 16", "set Exif.Photo.FocalPlaneXResolution 4000/1",
          "set Exif.Photo.FocalPlaneYResolution 3000/1", "set Exif.Photo.FocalPlaneResolutionUnit 2",
          "set Exif.Photo.SubjectArea 10 4 6 2", "set Exif.Iop.InteroperabilityIndex R98",
          "set Exif.Iop.RelatedImageWidth 32", "set Exif.Iop.RelatedImageLength 16",
          "set Exif.Canon.OwnerName Ascii A. Photographer", "set Exif.Canon.FirmwareVersion Ascii Firmware 1.0.2",
          "set Exif.Canon.CameraSettings Short 32 2 0 4 0 0 1 0 0 0 0 0 0 0 0 0",
          "set Exif.Canon.FocalLength Short 0 50 32 24", "set Exif.Canon.ImageType Ascii IMG:Test JPEG",
          "set Xmp.dc.title lang=x-default Beach", "set Xmp.dc.creator A. Photographer"})
        arguments << "-M" << command;
    RunTool("exiv2", arguments << photo);
    if (!fillsSegment) {
        RunTool("exiv2", {"-it", photo});
        return photo;
    }
    // The maker notes grow with the name, byte for byte.
    const auto setOwnerName = [&photo](int length) {
        RunTool("exiv2", {"-M", "set Exif.Canon.OwnerName Ascii " + QString(length, 'N'), photo});
    };
    setOwnerName(1000);
    setOwnerName(1000 + FullExifBlock - ExifBlockSize(photo));
    // Values keep to even offsets: the block may end a byte short.
    EXPECT_GE(ExifBlockSize(photo), FullExifBlock - 1);
    return photo;
}

struct ExifCase
{
    const char* name;
    // The size the photo is saved at; 0 saves the loaded pixels as they are.
    int width;
    int height;
    // What now describes the saved pixels, "" for tags that must be gone.
    QMap<QString, QString> changed;
    bool fillsSegment = false;
};

class ExifSaving : public ::testing::TestWithParam<ExifCase>
{
protected:
    CreatorToolSandbox creatorTool;
};

// What never describes a saved copy: the file itself and the program that wrote its XMP,
// the old thumbnail and the size figures derived from the pixels.
bool BelongsToTheFile(const QString& key)
{
    return key.startsWith("[File]") || key.startsWith("[JFIF]") || key.startsWith("[IFD1]")
           || key == "[XMP-x] XMPToolkit"
           || key == "[Composite] ImageSize" || key == "[Composite] Megapixels"
           || key == "[Composite] ThumbnailImage";
}

TEST_P(ExifSaving, KeepsEveryTagButThoseThatDescribeTheOldPixels)
{
    const ExifCase& c = GetParam();
    TempFolder folder;
    const QString source = WriteCameraPhoto(folder, c.fillsSegment);
    const QMap<QString, QString> before = Tags(source);
    ASSERT_GE(before.keys().filter("[Canon]").size(), 10);
    ASSERT_NE(before.contains("[IFD1] ThumbnailLength"), c.fillsSegment);
    const QByteArray sourceBytes = ReadFileBytes(source);

    ImageIO io;
    io.Load(source);
    ASSERT_EQ(io.pixels->bounds, IntRect(0, 0, 16, 32));
    boost::shared_ptr<BVImageBuffer> pixels = io.pixels;
    if (c.width != 0)
        pixels = boost::make_shared<BVImageBuffer>(0, 0, c.width, c.height, 1, 3);
    const QString target = folder.filePath("saved.jpg");
    io.Save(source, target, pixels, 0.9f);
    const QMap<QString, QString> after = Tags(target);

    EXPECT_EQ(ReadFileBytes(source), sourceBytes);
    for (auto tag = before.begin(); tag != before.end(); ++tag) {
        if (BelongsToTheFile(tag.key()) || c.changed.contains(tag.key()))
            continue;
        EXPECT_EQ(after.value(tag.key(), "(missing)"), tag.value()) << tag.key().toStdString();
    }
    for (auto tag = c.changed.begin(); tag != c.changed.end(); ++tag)
        EXPECT_EQ(after.value(tag.key()), tag.value()) << tag.key().toStdString();
    EXPECT_TRUE(after.keys().filter("[IFD1]").isEmpty());
    // The metadata changes nothing in the picture's own data.
    io.exifBlock.clear();
    io.Save(source, folder.filePath("plain.jpg"), pixels, 0.9f);
    const QByteArray saved = ReadFileBytes(target);
    const QByteArray plain = ReadFileBytes(folder.filePath("plain.jpg"));
    EXPECT_EQ(saved.mid(JpegScanOffsets(saved).at(0)), plain.mid(JpegScanOffsets(plain).at(0)));
    // The maker notes are whole where their offsets point: not a value out of place.
    const QString warnings = RunTool("exiftool", {"-validate", "-warning", "-a", target});
    EXPECT_FALSE(warnings.contains("MakerNotes", Qt::CaseInsensitive)) << warnings.toStdString();
    EXPECT_FALSE(warnings.contains("Canon", Qt::CaseInsensitive)) << warnings.toStdString();
}

const QMap<QString, QString> Turned = {
    {"[IFD0] Orientation", "1"},
    {"[XMP-xmp] CreatorTool", "Caskel Ombrel"},
    {"[ExifIFD] ExifImageWidth", "16"},
    {"[ExifIFD] ExifImageHeight", "32"},
    {"[InteropIFD] RelatedImageWidth", "16"},
    {"[InteropIFD] RelatedImageHeight", "32"},
    // (10, 4) of the stored pixels is (15 - 4, 10) once they are turned; width and height swap.
    {"[ExifIFD] SubjectArea", "11 10 2 6"},
    {"[ExifIFD] FocalPlaneXResolution", "3000"},
    {"[ExifIFD] FocalPlaneYResolution", "4000"},
};

QMap<QString, QString> With(QMap<QString, QString> tags, const QMap<QString, QString>& changes)
{
    for (auto change = changes.begin(); change != changes.end(); ++change)
        tags.insert(change.key(), change.value());
    return tags;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ExifSaving,
    ::testing::Values(ExifCase{"turned", 0, 0, Turned},
                      // Half the size: the sensor's pixels per unit halve with it, so that its
                      // size and the lens's 35 mm equivalent stay what they were.
                      ExifCase{"turned_and_halved", 8, 16,
                               With(Turned, {{"[ExifIFD] ExifImageWidth", "8"},
                                             {"[ExifIFD] ExifImageHeight", "16"},
                                             {"[InteropIFD] RelatedImageWidth", "8"},
                                             {"[InteropIFD] RelatedImageHeight", "16"},
                                             {"[ExifIFD] SubjectArea", "6 5 1 3"},
                                             {"[ExifIFD] FocalPlaneXResolution", "1500"},
                                             {"[ExifIFD] FocalPlaneYResolution", "2000"}})},
                      // A block with no room left keeps its maker notes.
                      ExifCase{"filling_its_segment", 0, 0, Turned, true}),
    CaseName());

enum : unsigned { Make = 0x010F, Orientation = 0x0112, ExifPointer = 0x8769, PixelX = 0xA002, MakerNote = 0x927C };

// A first directory with the maker, the orientation and the Exif directory's place at 50,
// which holds the width and maker notes.
QByteArray CameraExif(const TestExifEntry& make, const TestExifEntry& toExif)
{
    return TestExifBlockOf({{8, {make, {Orientation, 3, 1, 1}, toExif}}, {50, {{PixelX, 4, 1, 32}, {MakerNote, 7, 16, 120}}}});
}

const TestExifEntry SoundMake{Make, 2, 6, 100};
const TestExifEntry ToExif{ExifPointer, 4, 1, 50};

// Exif whose directories cannot hold what they say is left out, the entry or the whole
// block, and said; the saved copy carries what was sound, and metadata tools find nothing
// wrong with its structure.
TEST(ExifSaving, BrokenEntriesAndDirectoriesAreLeftOutAndSaid)
{
    const CreatorToolSandbox creatorTool;
    const struct
    {
        const char* name;
        QByteArray exif;
        const char* leftOut;
        // What the saved copy states, "" for tags that must be gone.
        QMap<QString, QString> saved;
    } cases[] = {
        {"sound", CameraExif(SoundMake, ToExif), "",
         {{"[IFD0] Make", "Brume"}, {"[IFD0] Orientation", "1"}, {"[ExifIFD] ExifImageWidth", "32"}}},
        {"a_maker_counted_past_the_block", CameraExif({Make, 2, 0x7FFFFFF0, 100}, ToExif),
         "some of its Exif entries are broken",
         {{"[IFD0] Make", ""}, {"[IFD0] Orientation", "1"}, {"[ExifIFD] ExifImageWidth", "32"}}},
        {"the_exif_directory_looping_to_the_first", CameraExif(SoundMake, {ExifPointer, 4, 1, 8}),
         "some of its Exif entries are broken",
         {{"[IFD0] Make", "Brume"}, {"[IFD0] Orientation", "1"}, {"[ExifIFD] ExifImageWidth", ""}}},
        {"a_first_directory_of_65535_entries",
         CameraExif(SoundMake, ToExif).replace(6 + 8, 2, QByteArray("\xFF\xFF", 2)),
         "its Exif metadata is broken from its first directory", {{"[IFD0] Make", ""}, {"[ExifIFD] ExifImageWidth", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestJpegOptions options;
        options.exif = c.exif;
        const QString source = folder.filePath("camera.jpg");
        WriteTestJpeg(source, options);
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.leftOut);
        const QString target = folder.filePath("saved.jpg");
        io.Save(source, target, io.pixels, 0.9f);

        const QMap<QString, QString> tags = Tags(target);
        for (auto tag = c.saved.begin(); tag != c.saved.end(); ++tag)
            EXPECT_EQ(tags.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
        EXPECT_EQ(StructureWarnings(target).toStdString(), "");
        ImageIO saved;
        saved.Load(target);
        EXPECT_EQ(saved.metadataRefused.toStdString(), "");
    }
}

// A TIFF copy carries the photo's Exif made to describe its own pixels, as a JPEG copy
// does, but for the maker notes, which point at places in the JPEG's block: they are left
// out, and the photo says so when it is read under a TIFF's name (the name its copy keeps).
TEST(ExifSaving, ATiffCopyCarriesTheExifOfItsOwnPixelsWithoutTheMakerNotes)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QString source = folder.filePath("camera.tif");
    ASSERT_TRUE(QFile::rename(WriteCameraPhoto(folder), source));
    ImageIO io;
    io.Load(source);
    EXPECT_TRUE(io.metadataRefused.startsWith("its maker notes")) << io.metadataRefused.toStdString();
    const QString target = folder.filePath("saved.tif");
    io.Save(source, target, boost::make_shared<BVImageBuffer>(0, 0, 8, 16, 1, 3), 0.9f);
    const QMap<QString, QString> after = Tags(target);
    const QMap<QString, QString> expected = {
        {"[IFD0] Make", "Canon"},
        {"[IFD0] Model", "Test Body"},
        {"[IFD0] Artist", "A. Photographer"},
        {"[IFD0] Orientation", "1"},
        {"[ExifIFD] DateTimeOriginal", "2021:06:05 04:03:02"},
        {"[ExifIFD] FNumber", "2.8"},
        {"[ExifIFD] ExifImageWidth", "8"},
        {"[ExifIFD] ExifImageHeight", "16"},
        {"[ExifIFD] SubjectArea", "6 5 1 3"},
        {"[ExifIFD] FocalPlaneXResolution", "1500"},
        {"[ExifIFD] FocalPlaneYResolution", "2000"},
        {"[InteropIFD] InteropIndex", "R98"},
        {"[InteropIFD] RelatedImageWidth", "8"},
        {"[InteropIFD] RelatedImageHeight", "16"},
    };
    for (auto tag = expected.begin(); tag != expected.end(); ++tag)
        EXPECT_EQ(after.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
    EXPECT_TRUE(after.keys().filter("[Canon]").isEmpty());
    EXPECT_EQ(StructureWarnings(target).toStdString(), "");
}

} // namespace

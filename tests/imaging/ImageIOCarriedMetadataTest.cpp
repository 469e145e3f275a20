#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <string>
#include <vector>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "platform/IptcIim.h"
#include "platform/JpegMarkerScan.h"
#include "platform/TiffBlock.h"
#include "support/CreatorToolSandbox.h"
#include "support/MetadataTools.h"
#include "support/TempFolder.h"
#include "support/TestExifBlocks.h"
#include "support/TestImageFiles.h"
#include "support/TestXmpFiles.h"

namespace {

QByteArray BigEndian(quint32 value, int length)
{
    QByteArray bytes;
    for (int i = length - 1; i >= 0; --i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// An IPTC-IIM dataset: its marker, record and dataset numbers, length and value.
QByteArray Dataset(int record, int number, const QByteArray& value)
{
    return QByteArray(1, '\x1C') + char(record) + char(number) + BigEndian(quint32(value.size()), 2) + value;
}

// A Photoshop resource of that number with an empty name, its data padded to an even count.
QByteArray Resource(quint16 number, const QByteArray& data)
{
    return "8BIM" + BigEndian(number, 2) + QByteArray(2, '\0') + BigEndian(quint32(data.size()), 4) + data
           + QByteArray(data.size() % 2, '\0');
}

QByteArray App13(const QByteArray& resources)
{
    return JpegSegment(0xED, QByteArray("Photoshop 3.0", 14) + resources);
}

// Keywords, a caption and a by-line in UTF-8, as news and stock photos carry them.
const QByteArray Datasets = Dataset(1, 90, "\x1B%G") + Dataset(2, 25, "harbour") + Dataset(2, 25, "boats")
                            + Dataset(2, 120, "Boats in the harbour at dusk") + Dataset(2, 80, "Ana Teller");
const QByteArray Digest = QCryptographicHash::hash(Datasets, QCryptographicHash::Md5);
// A thumbnail of the old pixels and the digest around the datasets, as an editor writes them.
const QByteArray Resources =
    Resource(0x040C, QByteArray(301, 't')) + Resource(0x0404, Datasets) + Resource(0x0425, Digest);

QByteArray Comments(int count)
{
    QByteArray segments;
    for (int i = 0; i < count; ++i)
        segments += JpegSegment(0xFE, "comment " + QByteArray::number(i));
    return segments;
}

QList<QByteArray> CommentTexts(int count)
{
    QList<QByteArray> texts;
    for (int i = 0; i < count; ++i)
        texts.append("comment " + QByteArray::number(i));
    return texts;
}

QByteArray StandardXmp(const QByteArray& body)
{
    return JpegSegment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + TestXmpPacket(body));
}

// An Exif block whose artist is text in UTF-8 (type 129), at offset 100 of its structure.
QByteArray Utf8Exif()
{
    QByteArray block = TestExifBlockOf({{8, {{0x013B, 129, 6, 100}, {0x0112, 3, 1, 1}}}});
    return block.replace(6 + 100, 6, QByteArray("Zo\xC3\xAB\0\0", 6));
}

// Whether the photo's Exif block holds an entry of that tag and type in its first directory.
bool HoldsEntry(QByteArray block, unsigned tag, unsigned type)
{
    if (block.size() < int(ExifHeaderLength))
        return false;
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + ExifHeaderLength,
                   std::size_t(block.size()) - ExifHeaderLength);
    if (!tiff.ReadByteOrder())
        return false;
    for (const std::size_t entry : tiff.Entries(tiff.Long(4)))
        if (tiff.Tag(entry) == tag && tiff.EntryType(entry) == type)
            return true;
    return false;
}

JpegMarkerScan ScanOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return JpegMarkerScan::ReadMetadata(file.handle(), nullptr);
}

} // namespace

// A JPEG's IPTC-IIM metadata and comments go into its saved copy byte for byte (the
// datasets with the digest the photo gave them, for readers that compare the two); what the
// copy cannot carry, or what is broken or past its bound, is named as the photo is read.
TEST(CarriedMetadata, AJpegsIptcAndCommentsAreKeptAndWhatIsLeftOutIsNamed)
{
    const CreatorToolSandbox creatorTool;
    const struct
    {
        const char* name;
        QByteArray segments;
        const char* refused;
        QByteArray datasets;
        QByteArray digest;
        QList<QByteArray> comments;
    } cases[] = {
        {"iptc_and_a_comment", App13(Resources) + JpegSegment(0xFE, "Shot for the harbour story"), "", Datasets,
         Digest, {"Shot for the harbour story"}},
        // Readers put the resources of several segments together.
        {"iptc_across_two_segments", App13(Resources.left(331)) + App13(Resources.mid(331)), "", Datasets, Digest,
         {}},
        {"iptc_without_a_digest", App13(Resource(0x0404, Datasets)), "", Datasets, QByteArray(), {}},
        {"a_dataset_running_past_the_end", App13(Resource(0x0404, Datasets + Dataset(2, 25, "0123456789").left(6))),
         "its IPTC-IIM metadata is broken", QByteArray(), QByteArray(), {}},
        // The thumbnail's size runs past the end.
        {"resources_broken_before_the_iptc", App13(Resources.left(8) + BigEndian(0x7FFFFFFF, 4) + Resources.mid(12)),
         "any IPTC-IIM metadata among its Photoshop resources, which are broken", QByteArray(), QByteArray(), {}},
        {"seventeen_comments", Comments(17), "its comments beyond the first 16 or 64 KB", QByteArray(), QByteArray(),
         CommentTexts(16)},
        {"an_mpf_index", JpegSegment(0xE2, QByteArray("MPF\0II*\0\x08\0\0\0\0\0\0\0\0\0", 18)),
         "its MPF index of further pictures", QByteArray(), QByteArray(), {}},
        {"a_second_standard_xmp_packet",
         StandardXmp("<t:Kept>yes</t:Kept>") + StandardXmp("<t:Second>no</t:Second>"),
         "its standard XMP packets after the first", QByteArray(), QByteArray(), {}},
        {"exif_with_utf8_text", JpegSegment(0xE1, Utf8Exif()), "", QByteArray(), QByteArray(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteTestJpeg(folder.filePath("plain.jpg"), TestJpegOptions{});
        const QByteArray plain = ReadFileBytes(folder.filePath("plain.jpg"));
        const QString source = folder.writeFile("photo.jpg", plain.left(2) + c.segments + plain.mid(2));
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.refused);
        const QString target = folder.filePath("saved.jpg");
        io.Save(source, target, io.pixels, 0.9f);

        const JpegMarkerScan saved = ScanOf(target);
        const IptcIim iptc = IptcIim::FromPhotoshopResources(saved.photoshopResources, false);
        EXPECT_EQ(iptc.datasets, c.datasets);
        EXPECT_EQ(iptc.digest, c.digest);
        EXPECT_EQ(saved.comments, c.comments);
        EXPECT_FALSE(saved.multiPicture);
        ImageIO again;
        again.Load(target);
        EXPECT_EQ(again.metadataRefused.toStdString(), "");
        EXPECT_EQ(again.metadata.Has(TestXmpNamespace, "Kept"), io.metadata.Has(TestXmpNamespace, "Kept"));
        EXPECT_FALSE(again.metadata.Has(TestXmpNamespace, "Second"));
        EXPECT_EQ(HoldsEntry(again.exifBlock, 0x013B, 129), HoldsEntry(io.exifBlock, 0x013B, 129));
    }
}

// What other programs read of a saved copy's IPTC-IIM and comment.
TEST(CarriedMetadata, OtherProgramsReadTheIptcAndCommentOfASavedCopy)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    WriteTestJpeg(folder.filePath("plain.jpg"), TestJpegOptions{});
    const QByteArray plain = ReadFileBytes(folder.filePath("plain.jpg"));
    const QByteArray segments = App13(Resources) + JpegSegment(0xFE, "For the story");
    const QString source = folder.writeFile("photo.jpg", plain.left(2) + segments + plain.mid(2));
    ImageIO io;
    io.Load(source);
    const QString target = folder.filePath("saved.jpg");
    io.Save(source, target, io.pixels, 0.9f);
    const QMap<QString, QString> tags = Tags(target);
    EXPECT_EQ(tags.value("[IPTC] Keywords").toStdString(), "harbour, boats");
    EXPECT_EQ(tags.value("[IPTC] Caption-Abstract").toStdString(), "Boats in the harbour at dusk");
    EXPECT_EQ(tags.value("[IPTC] By-line").toStdString(), "Ana Teller");
    EXPECT_EQ(tags.value("[Photoshop] IPTCDigest").toStdString(), Digest.toHex().toStdString());
    EXPECT_EQ(tags.value("[File] Comment").toStdString(), "For the story");
    EXPECT_EQ(StructureWarnings(target).toStdString(), "");
}

// A TIFF's description, camera and copyright tags, Exif and GPS directories and IPTC-IIM
// metadata go into its saved copy, in either byte order and at either depth, as a TIFF or
// (under a JPEG's name, which its copy keeps) a JPEG, beside its XMP.
TEST(CarriedMetadata, ATiffsTagsGoIntoItsCopy)
{
    const CreatorToolSandbox creatorTool;
    const struct
    {
        const char* name;
        int bits;
        bool bigEndian;
        const char* savedName;
    } cases[] = {
        {"8_bit_little_endian", 8, false, "photo.tif"},
        {"16_bit_big_endian", 16, true, "photo.tif"},
        {"under_a_jpeg_name", 8, false, "photo.jpg"},
        {"big_endian_under_a_jpeg_name", 16, true, "photo.jpg"},
    };
    const QMap<QString, QString> expected = {
        {"[IFD0] ImageDescription", "Harbour at dusk"},
        {"[IFD0] Make", "Brume"},
        {"[IFD0] Model", "Field 7"},
        {"[IFD0] Artist", "Ana Teller"},
        {"[IFD0] Copyright", "(c) Ana Teller"},
        {"[ExifIFD] ExposureTime", "0.004"},
        {"[ExifIFD] FNumber", "5.6"},
        {"[ExifIFD] ISO", "200"},
        {"[GPS] GPSLatitude", "43.5"},
        {"[GPS] GPSLatitudeRef", "N"},
        {"[IPTC] Keywords", "harbour, boats"},
        {"[IPTC] By-line", "Ana Teller"},
        {"[XMP-dc] Creator", "Ana Teller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTiffOptions options;
        options.width = 64;
        options.height = 48;
        options.bitsPerSample = c.bits;
        options.bigEndian = c.bigEndian;
        const QString written = folder.filePath("written.tif");
        WriteTestTiff(written, options);
        RunTool("exiftool", {"-q", "-overwrite_original", "-ImageDescription=Harbour at dusk", "-Make=Brume",
                             "-Model=Field 7", "-Artist=Ana Teller", "-Copyright=(c) Ana Teller",
                             "-ExposureTime=1/250", "-FNumber=5.6", "-ISO=200", "-GPSLatitude=43.5",
                             "-GPSLatitudeRef=N", "-IPTC:Keywords=harbour", "-IPTC:Keywords=boats",
                             "-IPTC:By-line=Ana Teller", "-XMP-dc:Creator=Ana Teller", written});
        const QString source = folder.filePath(c.savedName);
        ASSERT_TRUE(QFile::rename(written, source));
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), "");
        const QString target = folder.filePath(QStringLiteral("saved.") + QFileInfo(source).suffix());
        io.Save(source, target, io.pixels, 0.9f);
        const QMap<QString, QString> tags = Tags(target);
        for (auto tag = expected.begin(); tag != expected.end(); ++tag)
            EXPECT_EQ(tags.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
        EXPECT_EQ(StructureWarnings(target).toStdString(), "");
        ImageIO again;
        again.Load(target);
        EXPECT_EQ(again.metadataRefused.toStdString(), "");
        EXPECT_EQ(again.iptc.datasets, io.iptc.datasets);
    }
}

// A TIFF's tags are read by the program's own reader, within their bounds: what is broken
// or too large for an Exif block is left out and named, and the photo saves with the rest.
TEST(CarriedMetadata, WhatATiffsTagsCannotCarryIsLeftOutAndNamed)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    TestTiffOptions options;
    WriteTestTiff(folder.filePath("plain.tif"), options);
    const QString tagged = folder.filePath("tagged.tif");
    QFile::copy(folder.filePath("plain.tif"), tagged);
    RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Brume", "-ExposureTime=1/250", "-GPSLatitude=43.5",
                         "-GPSLatitudeRef=N", "-IPTC:Keywords=harbour", tagged});
    const QString large = folder.filePath("large.tif");
    QFile::copy(tagged, large);
    RunTool("exiftool", {"-q", "-overwrite_original", "-UserComment=" + QString(70000, 'c'), large});
    const struct
    {
        const char* name;
        QByteArray file;
        const char* refused;
        QMap<QString, QString> saved;
    } cases[] = {
        {"the_exif_directory_outside_the_file", WithTiffTagValues(ReadFileBytes(tagged), 0x8769, {0xFFFFFF00u}),
         "some of its Exif entries are broken",
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] ExposureTime", ""}, {"[GPS] GPSLatitude", "43.5"}}},
        {"iptc_that_is_no_dataset", WithTiffTagValues(ReadFileBytes(tagged), 0x83BB, {0x04030201u}),
         "its IPTC-IIM metadata is broken", {{"[IFD0] Make", "Brume"}, {"[IPTC] Keywords", ""}}},
        {"exif_larger_than_a_block", ReadFileBytes(large),
         "its Exif metadata, larger than the 63 KB an Exif block holds",
         {{"[IFD0] Make", ""}, {"[ExifIFD] UserComment", ""}, {"[IPTC] Keywords", "harbour"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = folder.writeFile("photo.tif", c.file);
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.refused);
        const QString target = folder.filePath("saved.tif");
        io.Save(source, target, io.pixels, 0.9f);
        const QMap<QString, QString> tags = Tags(target);
        for (auto tag = c.saved.begin(); tag != c.saved.end(); ++tag)
            EXPECT_EQ(tags.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
    }
}

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QMultiMap>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "formats/metadata/IptcIim.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/metadata/TiffBlock.h"
#include "formats/tiff/TiffMetadata.h"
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

// Photoshop resources just short of their bound, then an IPTC-IIM resource whose keyword
// runs on into a segment past the bound, and a small segment after that one.
QByteArray KeywordRunningPastTheBound()
{
    QByteArray segments;
    const QByteArray thumbnail = Resource(0x040C, QByteArray(IptcIim::MostResourceBytes - 200, 't'));
    for (int at = 0; at < thumbnail.size(); at += 65000)
        segments += App13(thumbnail.mid(at, 65000));
    const QByteArray keyword = Dataset(2, 25, QByteArray(15, 'A'));
    segments += App13("8BIM" + BigEndian(0x0404, 2) + QByteArray(2, '\0') + BigEndian(20, 4) + keyword.left(10));
    segments += App13(keyword.mid(10) + QByteArray(1000, '\0'));
    return segments + App13(QByteArray(10, 'Q'));
}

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

// The little-endian TIFF with an entry's tag and type changed, and its value field (its
// value, or the place of its values) and its count where those are not negative: an entry
// of the first directory, or of the one the first directory's entry of inDirectory leads to.
QByteArray WithTiffEntryChanged(QByteArray tiff, quint16 inDirectory, quint16 tag, quint16 newTag, quint16 newType,
                                qint64 newValueField = -1, qint64 newCount = -1)
{
    const auto little = [&tiff](int at, int length) {
        quint32 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = value << 8 | uchar(tiff[at + i]);
        return int(value);
    };
    const auto entryOf = [&](int directory, quint16 wanted) {
        for (int entry = directory + 2; entry < directory + 2 + 12 * little(directory, 2); entry += 12)
            if (little(entry, 2) == wanted)
                return entry;
        throw std::runtime_error("the directory has no such tag");
    };
    const int first = little(4, 4);
    const int entry = entryOf(inDirectory == 0 ? first : little(entryOf(first, inDirectory) + 8, 4), tag);
    tiff.replace(entry, 4, QByteArray(1, char(newTag & 0xFF)) + char(newTag >> 8) + char(newType & 0xFF) + char(newType >> 8));
    for (int i = 0; newValueField >= 0 && i < 4; ++i)
        tiff[entry + 8 + i] = char((newValueField >> (8 * i)) & 0xFF);
    for (int i = 0; newCount >= 0 && i < 4; ++i)
        tiff[entry + 4 + i] = char((newCount >> (8 * i)) & 0xFF);
    return tiff;
}

// The little-endian TIFF with its first directory written anew at its end, holding count
// IPTC tags of these datasets besides its own entries: all pointing at one copy, or each
// at a copy of its own.
QByteArray WithIptcTagRepeated(QByteArray tiff, const QByteArray& datasets, int count, bool oneCopy)
{
    const auto little = [&tiff](int at, int length) {
        quint32 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = value << 8 | uchar(tiff[at + i]);
        return value;
    };
    const auto bytes = [](quint32 value, int length) {
        QByteArray field;
        for (int i = 0; i < length; ++i)
            field += char((value >> (8 * i)) & 0xFF);
        return field;
    };
    const int first = int(little(4, 4));
    QMultiMap<quint32, QByteArray> entries;
    for (quint32 e = 0; e < little(first, 2); ++e)
        entries.insert(little(first + 2 + 12 * int(e), 2), tiff.mid(first + 2 + 12 * int(e), 12));
    QByteArray padded = datasets + QByteArray(datasets.size() % 2, '\0');
    for (int copy = 0; copy < count; ++copy) {
        const int at = oneCopy && copy > 0 ? tiff.size() - padded.size() : tiff.size();
        if (!oneCopy || copy == 0)
            tiff += padded;
        entries.insert(0x83BB, bytes(0x83BB, 2) + bytes(7, 2) + bytes(quint32(datasets.size()), 4) + bytes(quint32(at), 4));
    }
    const int directory = tiff.size();
    tiff += bytes(quint32(entries.size()), 2);
    for (const QByteArray& entry : entries)
        tiff += entry;
    tiff += bytes(0, 4);
    return tiff.replace(4, 4, bytes(quint32(directory), 4));
}

// Where the little-endian TIFF's first directory, and the one its entry of tag leads to, lie.
int TiffDirectoryAt(const QByteArray& tiff, quint16 tag = 0)
{
    const auto little = [&tiff](int at) {
        return int(uchar(tiff[at]) | uchar(tiff[at + 1]) << 8 | uchar(tiff[at + 2]) << 16 | uchar(tiff[at + 3]) << 24);
    };
    const int first = little(4);
    for (int entry = first + 2; tag != 0 && entry < first + 2 + 12 * (little(first) & 0xFFFF); entry += 12)
        if ((little(entry) & 0xFFFF) == tag)
            return little(entry + 8);
    return first;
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
         "its Photoshop resources from the first broken one on, and any IPTC-IIM metadata among them", QByteArray(),
         QByteArray(), {}},
        // Nothing past the first segment left out is joined on to what came before it.
        {"a_resource_running_on_past_the_bound", KeywordRunningPastTheBound(),
         "its Photoshop resources beyond the first 1 MB, and any IPTC-IIM metadata among them", QByteArray(),
         QByteArray(), {}},
        // A copy of the first would pass for all of them.
        {"a_second_iptc_block", App13(Resources + Resource(0x0404, Dataset(2, 25, "second"))),
         "its IPTC-IIM metadata after the first block", Datasets, Digest, {}},
        // Writers that split the resources over segments may repeat the datasets in each.
        {"the_same_iptc_block_again", App13(Resources) + App13(Resource(0x0404, Datasets)), "", Datasets, Digest,
         {}},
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
    // Past the bound of what a copy carries, as the argument of a file's bytes.
    const QString larger = folder.filePath("larger.tif");
    QFile::copy(tagged, larger);
    const QString comment = folder.writeFile("comment.txt", QByteArray(TiffMetadata::MostExifBytes, 'c'));
    RunTool("exiftool", {"-q", "-overwrite_original", "-UserComment<=" + comment, larger});
    // As an operating system's file properties write a title and keywords.
    // The datasets among Photoshop resources in place of the IPTC tag, as some writers keep them.
    QByteArray inResources = ReadFileBytes(tagged);
    inResources = WithTiffEntryChanged(inResources, 0, 0x83BB, 0x8649, 7, inResources.size(),
                                       Resources.size() + Resource(0x0404, Dataset(2, 25, "ferry")).size())
                  + Resources + Resource(0x0404, Dataset(2, 25, "ferry"));
    const QString titled = folder.filePath("titled.tif");
    QFile::copy(tagged, titled);
    RunTool("exiftool", {"-q", "-overwrite_original", "-XPTitle=Dusk", "-XPKeywords=harbour", "-HostComputer=Scanner 2",
                         titled});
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
        // A count no file holds makes the entry broken, not the Exif too large for a block.
        {"an_exif_value_past_the_files_end",
         WithTiffEntryChanged(ReadFileBytes(tagged), 0x8769, 0x829A, 0x829A, 5, -1, 0x10000000),
         "some of its Exif entries are broken",
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] ExposureTime", ""}, {"[GPS] GPSLatitude", "43.5"}}},
        // A directory read again under another kind would carry the first directory's strip
        // places and IPTC-IIM into the copy's Exif directory, the Exif entries as GPS ones.
        {"the_exif_directory_at_the_first",
         WithTiffEntryChanged(ReadFileBytes(tagged), 0, 0x8769, 0x8769, 4, TiffDirectoryAt(ReadFileBytes(tagged))),
         "some of its Exif entries are broken",
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] StripOffsets", ""}, {"[IPTC2] Keywords", ""},
          {"[GPS] GPSLatitude", "43.5"}, {"[IPTC] Keywords", "harbour"}}},
        {"the_gps_directory_at_the_exif_one",
         WithTiffEntryChanged(ReadFileBytes(tagged), 0, 0x8825, 0x8825, 4,
                              TiffDirectoryAt(ReadFileBytes(tagged), 0x8769)),
         // Carried once, in its own role, the directory loses nothing: no line.
         "",
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] ExposureTime", "0.004"}, {"[GPS] ExposureTime", ""}}},
        {"iptc_that_is_no_dataset", WithTiffTagValues(ReadFileBytes(tagged), 0x83BB, {0x04030201u}),
         "its IPTC-IIM metadata is broken", {{"[IFD0] Make", "Brume"}, {"[IPTC] Keywords", ""}}},
        {"iptc_of_a_type_no_reader_knows", WithTiffEntryChanged(ReadFileBytes(tagged), 0, 0x83BB, 0x83BB, 14),
         "its IPTC-IIM metadata is broken", {{"[IFD0] Make", "Brume"}, {"[IPTC] Keywords", ""}}},
        {"iptc_past_the_files_end", WithTiffEntryChanged(ReadFileBytes(tagged), 0, 0x83BB, 0x83BB, 4, 0x7FFFFF00),
         "its IPTC-IIM metadata is broken", {{"[IFD0] Make", "Brume"}, {"[IPTC] Keywords", ""}}},
        {"iptc_among_photoshop_resources", inResources, "its IPTC-IIM metadata after the first block",
         {{"[IFD0] Make", "Brume"}, {"[IPTC] Keywords", "harbour, boats"}, {"[IPTC] By-line", "Ana Teller"}}},
        {"tags_a_copy_does_not_carry", ReadFileBytes(titled),
         "its TIFF tags HostComputer, XPTitle, XPKeywords, which a copy does not carry",
         {{"[IFD0] Make", "Brume"}, {"[IFD0] XPKeywords", ""}, {"[IPTC] Keywords", "harbour"}}},
        // A TIFF has no bound of a JPEG's segment.
        {"exif_larger_than_a_jpeg_segment", ReadFileBytes(large), "",
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] UserComment", QString(70000, 'c')}, {"[GPS] GPSLatitude", "43.5"}}},
        {"exif_larger_than_a_copy_carries", ReadFileBytes(larger),
         "its Exif metadata, larger than the 4 MB a copy carries",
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
    // Saved under a JPEG's name, the same photo's Exif metadata is more than its one segment holds.
    const QString asJpeg = folder.writeFile("photo.jpg", ReadFileBytes(large));
    ImageIO io;
    io.Load(asJpeg);
    EXPECT_EQ(io.metadataRefused.toStdString(), "its Exif metadata, larger than the 63 KB an Exif block holds");
    io.Save(asJpeg, folder.filePath("saved.jpg"), io.pixels, 0.9f);
    EXPECT_EQ(Tags(folder.filePath("saved.jpg")).value("[IPTC] Keywords").toStdString(), "harbour");
}

// A TIFF copy lays its directories out anew: an entry that repeats a tag of its directory
// (readers take one or the other) or holds the place of a directory where none belongs
// (it would point at whatever lies there in the copy) is left out and named, whether it
// comes from a TIFF's directories or from a JPEG's Exif block, and the copy holds each tag
// once.
TEST(CarriedMetadata, ATiffCopyHoldsEachTagOnceAndNoDirectoryPlaceOutOfPlace)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QString tagged = folder.filePath("tagged.tif");
    WriteTestTiff(tagged, TestTiffOptions{});
    RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Brume", "-Model=Field 7", "-ExposureTime=1/250",
                         "-ISO=200", tagged});
    const QString broken = "some of its Exif entries are broken";
    TestJpegOptions jpeg;
    // Make twice, and an entry of the IFD type in the Exif directory pointing at the first.
    jpeg.exif = TestExifBlockOf(
        {{8, {{0x010F, 2, 6, 100}, {0x010F, 2, 6, 100}, {0x8769, 4, 1, 50}}}, {50, {{0x8827, 3, 1, 200}, {0xC000, 13, 1, 8}}}});
    const QString jpegWithRepeats = folder.filePath("repeats.jpg");
    WriteTestJpeg(jpegWithRepeats, jpeg);
    const struct
    {
        const char* name;
        QByteArray file;
        QString refused;
        QMap<QString, QString> saved;
    } cases[] = {
        {"a_tiff_whose_model_entry_is_a_second_make",
         WithTiffEntryChanged(ReadFileBytes(tagged), 0, 0x0110, 0x010F, 2), broken,
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] ExposureTime", "0.004"}}},
        {"a_tiff_whose_exposure_time_is_a_directory_place",
         WithTiffEntryChanged(ReadFileBytes(tagged), 0x8769, 0x829A, 0x829A, 13), broken,
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] ExposureTime", ""}, {"[ExifIFD] ISO", "200"}}},
        {"a_jpeg_under_a_tiffs_name", ReadFileBytes(jpegWithRepeats),
         "its Exif entries that repeat a tag of their directory or point at a directory where none belongs",
         {{"[IFD0] Make", "Brume"}, {"[ExifIFD] ISO", "200"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = folder.writeFile("photo.tif", c.file);
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.refused.toStdString());
        const QString target = folder.filePath("saved.tif");
        io.Save(source, target, io.pixels, 0.9f);
        // Tags fails on a tag that comes twice.
        const QMap<QString, QString> tags = Tags(target);
        for (auto tag = c.saved.begin(); tag != c.saved.end(); ++tag)
            EXPECT_EQ(tags.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
        EXPECT_EQ(StructureWarnings(target).toStdString(), "");
        ImageIO again;
        again.Load(target);
        EXPECT_EQ(again.metadataRefused.toStdString(), "");
    }
}

// A TIFF whose first directory repeats its IPTC tag many times: repeats of the same place
// are read once and carried without a word; past what is read of repeats elsewhere, the
// rest are named as unread, not as differing.
TEST(CarriedMetadata, ManyRepeatsOfATiffsIptcTagAreNamedForWhatTheyAre)
{
    TempFolder folder;
    WriteTestTiff(folder.filePath("plain.tif"), TestTiffOptions{});
    const QByteArray plain = ReadFileBytes(folder.filePath("plain.tif"));
    QByteArray datasets;
    for (int keyword = 0; keyword < 300; ++keyword)
        datasets += Dataset(2, 25, QByteArray(200, char('a' + keyword % 26)));
    const struct
    {
        const char* name;
        int count;
        bool oneCopy;
        const char* refused;
    } cases[] = {
        {"forty_at_one_place", 40, true, ""},
        {"two_alike", 2, false, ""},
        {"forty_alike_each_at_its_own_place", 40, false,
         "its IPTC-IIM tags repeated past the first 2 MB of them, unread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source =
            folder.writeFile("photo.tif", WithIptcTagRepeated(plain, datasets, c.count, c.oneCopy));
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.refused);
        EXPECT_EQ(io.iptc.datasets, datasets);
    }
}

// A TIFF may hold its IPTC-IIM metadata both in its own tag and among its Photoshop
// resources, or a tag twice: copies that agree are carried once, with the digest; the first
// is carried and a second that differs named. Alike for the Photoshop resources' tag.
TEST(CarriedMetadata, IptcAndPhotoshopResourcesHeldTwiceInATiffAreCarriedOnceOrNamed)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QString tagged = folder.filePath("tagged.tif");
    WriteTestTiff(tagged, TestTiffOptions{});
    RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Brume", "-IPTC:Keywords=tag",
                         "-Photoshop:URL=https://example.com/ana", tagged});
    const QByteArray plain = ReadFileBytes(tagged);
    const QByteArray url = Resource(0x040B, "https://example.com/ana");
    const QByteArray clip = Resource(0x0BB7, QByteArray(1, '\x04') + "Clip" + QByteArray(6, '\0'));
    const QByteArray ferry = Dataset(2, 25, "ferry");
    // The file with blocks appended, the IPTC tag pointed at the first and the resources'
    // tag at the second; the IPTC tag may become a second resources' tag, or the resources'
    // tag a second IPTC one.
    const auto withBlocks = [&plain](const QByteArray& iptc, quint16 iptcAs, const QByteArray& resources,
                                     quint16 resourcesAs) {
        // The IPTC tag's entry comes first in the directory: changed last, it is the first of its tag.
        QByteArray file = plain + iptc + resources;
        file = WithTiffEntryChanged(file, 0, 0x8649, resourcesAs, 7, plain.size() + iptc.size(), resources.size());
        return WithTiffEntryChanged(file, 0, 0x83BB, iptcAs, 7, plain.size(), iptc.size());
    };
    const char* differing = "a second, differing copy of its IPTC-IIM metadata";
    const struct
    {
        const char* name;
        QByteArray file;
        const char* refused;
        QByteArray datasets;
        QMap<QString, QString> saved;
    } cases[] = {
        {"the_same_in_the_tag_and_among_resources",
         withBlocks(Datasets, 0x83BB, url + Resource(0x0404, Datasets) + Resource(0x0425, Digest), 0x8649), "",
         Datasets, {{"[IPTC] Keywords", "harbour, boats"}, {"[Photoshop] URL", "https://example.com/ana"}}},
        {"others_among_resources", withBlocks(Datasets, 0x83BB, url + Resource(0x0404, ferry), 0x8649), differing,
         Datasets, {{"[IPTC] Keywords", "harbour, boats"}, {"[Photoshop] URL", "https://example.com/ana"}}},
        {"the_iptc_tag_twice_differing", withBlocks(Datasets, 0x83BB, ferry, 0x83BB), differing, Datasets,
         {{"[IPTC] Keywords", "harbour, boats"}}},
        {"the_iptc_tag_twice_alike", withBlocks(Datasets, 0x83BB, Datasets, 0x83BB), "", Datasets,
         {{"[IPTC] Keywords", "harbour, boats"}}},
        // The entry of the first resources' tag comes first in the directory.
        {"the_resources_tag_twice_differing", withBlocks(clip, 0x8649, url, 0x8649),
         "a second, differing block of its Photoshop resources", QByteArray(),
         {{"[Photoshop] ClippingPathName", "Clip"}, {"[Photoshop] URL", ""}}},
        {"the_resources_tag_twice_alike", withBlocks(url, 0x8649, url, 0x8649), "", QByteArray(),
         {{"[Photoshop] URL", "https://example.com/ana"}}},
        {"resources_broken_without_iptc", withBlocks(Datasets, 0x83BB, url + Resources.left(8) + BigEndian(0x7FFF, 4), 0x8649),
         "its Photoshop resources from the first broken one on", Datasets,
         {{"[IPTC] Keywords", "harbour, boats"}, {"[Photoshop] URL", "https://example.com/ana"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = folder.writeFile("photo.tif", c.file);
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.refused);
        EXPECT_EQ(io.iptc.datasets, c.datasets);
        const QString target = folder.filePath("saved.tif");
        io.Save(source, target, io.pixels, 0.9f);
        const QMap<QString, QString> tags = Tags(target);
        for (auto tag = c.saved.begin(); tag != c.saved.end(); ++tag)
            EXPECT_EQ(tags.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
        ImageIO again;
        again.Load(target);
        EXPECT_EQ(again.metadataRefused.toStdString(), "");
    }
}

namespace {

// A TIFF of the test's own, its tags set as the arguments say.
QString TaggedTiff(const TempFolder& folder, const QString& name, const QStringList& tags)
{
    const QString tiff = folder.filePath(name);
    WriteTestTiff(tiff, TestTiffOptions{});
    RunTool("exiftool", QStringList{"-q", "-overwrite_original"} + tags + QStringList{tiff});
    return tiff;
}

// Loads the photo, saves it as target and answers the tags of the copy; what the photo
// left out as it was read in refused.
QMap<QString, QString> SavedTags(const QString& source, const QString& target, std::string& refused)
{
    ImageIO io;
    io.Load(source);
    refused = io.metadataRefused.toStdString();
    io.Save(source, target, io.pixels, 0.9f);
    return Tags(target);
}

} // namespace

// The program that made or last edited a photo goes into a TIFF copy as it goes into a JPEG
// one, from a TIFF's first directory and from a JPEG's Exif block alike.
TEST(CarriedMetadata, TheProgramThatMadeThePhotoGoesIntoATiffCopy)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QString tiff = TaggedTiff(folder, "made.tif", {"-Software=Darkroom 2.5.0", "-Make=Brume"});
    TestJpegOptions jpeg;
    jpeg.exif = TestExifBlockOf({{8, {{0x010F, 2, 6, 100}, {0x0131, 2, 6, 100}}}});
    const QString jpegFile = folder.filePath("made.jpg");
    WriteTestJpeg(jpegFile, jpeg);
    const struct
    {
        const char* name;
        QByteArray file;
        const char* software;
    } cases[] = {
        {"a_tiff", ReadFileBytes(tiff), "Darkroom 2.5.0"},
        {"a_jpeg_under_a_tiffs_name", ReadFileBytes(jpegFile), "Brume"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string refused;
        const QMap<QString, QString> tags =
            SavedTags(folder.writeFile("photo.tif", c.file), folder.filePath("saved.tif"), refused);
        EXPECT_EQ(refused, "");
        EXPECT_EQ(tags.value("[IFD0] Software").toStdString(), c.software);
        EXPECT_EQ(tags.value("[IFD0] Make").toStdString(), "Brume");
    }
}

namespace {

// The little-endian TIFF with a directory of these entries appended after its last byte
// (each RATIONAL's value after it), and the first directory's entry of pointer made to lead
// there.
QByteArray WithDirectoryAppended(QByteArray tiff, quint16 pointer, const std::vector<TestExifEntry>& entries,
                                 const std::vector<QByteArray>& rationals)
{
    const auto little = [](quint32 value, int length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
        return bytes;
    };
    tiff.append(tiff.size() % 2, '\0');
    const int at = tiff.size();
    int valuesAt = at + 2 + 12 * int(entries.size()) + 4;
    QByteArray directory = little(quint32(entries.size()), 2);
    QByteArray values;
    std::size_t rational = 0;
    for (const TestExifEntry& entry : entries) {
        const bool rationalValue = entry.type == 5;
        directory += little(entry.tag, 2) + little(entry.type, 2) + little(entry.count, 4)
                     + little(rationalValue ? quint32(valuesAt + values.size()) : entry.value, 4);
        if (rationalValue)
            values += rationals.at(rational++);
    }
    tiff += directory + little(0, 4) + values;
    return WithTiffEntryChanged(tiff, 0, pointer, pointer, 4, at);
}

} // namespace

// A directory holds the exposure and the aperture beside three GPS tags, under the Exif
// entry, as some phones write it; its tags say GPS. A TIFF copy carries each entry in the
// directory of its own role; a JPEG's block is kept as it lies, so its GPS directory keeps
// the GPS entries and the others are named. No entry leaves unsaid, in either kind of copy.
TEST(CarriedMetadata, EachExifEntryIsCarriedInItsOwnRoleOrNamed)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QString plain = TaggedTiff(folder, "plain.tif", {"-Make=Brume", "-ISO=200"});
    const auto rational = [](quint32 numerator, quint32 denominator) {
        QByteArray bytes;
        for (const quint32 value : {numerator, denominator})
            for (int i = 0; i < 4; ++i)
                bytes.append(char((value >> (8 * i)) & 0xFF));
        return bytes;
    };
    const std::vector<TestExifEntry> mixed = {
        {0x0000, 1, 4, 0x00000202}, {0x0001, 2, 2, 'N'}, {0x0005, 1, 1, 1}, {0x829A, 5, 1, 0}, {0x829D, 5, 1, 0}};
    const QByteArray tiff = WithDirectoryAppended(ReadFileBytes(plain), 0x8769, mixed, {rational(1, 250), rational(56, 10)});
    TestJpegOptions jpeg;
    // The same directory at 40 of a JPEG's block, its two fractions at 120 and 128.
    QByteArray block = TestExifBlockOf({{8, {{0x8769, 4, 1, 40}}},
                                        {40, {mixed[0], mixed[1], mixed[2], {0x829A, 5, 1, 120}, {0x829D, 5, 1, 128}}}});
    jpeg.exif = block.replace(6 + 120, 16, rational(1, 250) + rational(56, 10));
    const QString jpegFile = folder.filePath("mixed.jpg");
    WriteTestJpeg(jpegFile, jpeg);
    const QString misplaced = "2 Exif entries in its GPS directory, where a copy cannot carry them";
    const QMap<QString, QString> gps = {{"[GPS] GPSLatitudeRef", "N"}, {"[GPS] GPSAltitudeRef", "1"},
                                        {"[GPS] GPSVersionID", "2 2 0 0"}};
    QMap<QString, QString> all = gps;
    all.insert("[ExifIFD] ExposureTime", "0.004");
    all.insert("[ExifIFD] FNumber", "5.6");
    QMap<QString, QString> gpsOnly = gps;
    gpsOnly.insert("[ExifIFD] ExposureTime", "");
    gpsOnly.insert("[GPS] ExposureTime", "");
    const struct
    {
        const char* name;
        QByteArray file;
        const char* sourceName;
        const char* savedName;
        QString refused;
        QMap<QString, QString> saved;
    } cases[] = {
        {"a_tiff_saved_as_a_tiff", tiff, "photo.tif", "saved.tif", "", all},
        {"a_tiff_saved_as_a_jpeg", tiff, "photo.jpg", "saved.jpg", "", all},
        {"a_jpeg_saved_as_a_jpeg", ReadFileBytes(jpegFile), "photo.jpg", "saved.jpg", misplaced, gpsOnly},
        {"a_jpeg_saved_as_a_tiff", ReadFileBytes(jpegFile), "photo.tif", "saved.tif", misplaced, gpsOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder.filePath(c.savedName);
        std::string refused;
        const QMap<QString, QString> tags = SavedTags(folder.writeFile(c.sourceName, c.file), target, refused);
        EXPECT_EQ(refused, c.refused.toStdString());
        for (auto tag = c.saved.begin(); tag != c.saved.end(); ++tag)
            EXPECT_EQ(tags.value(tag.key()).toStdString(), tag.value().toStdString()) << tag.key().toStdString();
        ImageIO again;
        again.Load(target);
        EXPECT_EQ(again.metadataRefused.toStdString(), "");
    }
}

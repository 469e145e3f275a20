#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <vector>

#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/PhotoshopResources.h"
#include "formats/metadata/TiffBlock.h"
#include "imaging/io/ImageIO.h"
#include "support/CreatorToolSandbox.h"
#include "support/MetadataTools.h"
#include "support/StandardErrorCapture.h"
#include "support/TempFolder.h"
#include "support/TestExifBlocks.h"
#include "support/TestIccProfiles.h"
#include "support/TestImageFiles.h"
#include "support/TestXmpFiles.h"

// What a saved copy cannot carry is named, once, as the photo is read; what it can is in the
// copy, where other programs read it.

namespace {

QByteArray Resource(quint16 number, const QByteArray& data)
{
    return PhotoshopResources::Bytes({"8BIM", number, QByteArray(2, '\0'), data});
}

QByteArray App13(const QByteArray& resources)
{
    return JpegSegment(0xED, QByteArray("Photoshop 3.0", 14) + resources);
}

// The name of the path that clips: a length byte, the name, and six bytes of its own.
const QByteArray ClippingPathName = QByteArray(1, '\x04') + "Clip" + QByteArray(6, '\0');
// A copyright flag and URL as cameras tag them, and what an editor adds: the resolution,
// a path and the name of the one that clips, slices, and a thumbnail of the pixels before.
const QByteArray EditorsResources =
    Resource(0x040A, QByteArray(1, '\1')) + Resource(0x040B, "https://example.com/ana")
    + Resource(0x03ED, QByteArray::fromHex("00480000000100010048000000010001"))
    + Resource(0x07D0, QByteArray(26, '\0')) + Resource(0x0BB7, ClippingPathName)
    + Resource(0x041A, QByteArray(40, 's')) + Resource(0x040C, QByteArray(301, 't'));

QString JpegWith(TempFolder& folder, const QString& name, const QByteArray& segments,
                 const TestJpegOptions& options = TestJpegOptions{})
{
    WriteTestJpeg(folder.filePath("plain.jpg"), options);
    const QByteArray plain = ReadFileBytes(folder.filePath("plain.jpg"));
    return folder.writeFile(name, plain.left(2) + segments + plain.mid(2));
}

QString TiffTaggedBy(TempFolder& folder, const QString& name, const QStringList& exiftoolArguments,
                     bool bigEndian = false)
{
    TestTiffOptions options;
    options.bigEndian = bigEndian;
    const QString path = folder.filePath(name);
    WriteTestTiff(path, options);
    RunTool("exiftool", QStringList{"-q", "-overwrite_original"} + exiftoolArguments + QStringList{path});
    return path;
}

// The numbers of the Photoshop resources a saved copy holds, in file order.
std::vector<int> ResourceNumbers(const QByteArray& resources)
{
    int end = 0;
    std::vector<int> numbers;
    for (const PhotoshopResources::Resource& resource : PhotoshopResources::Read(resources, end))
        numbers.push_back(resource.number);
    return numbers;
}

// Loads and saves the photo; answers what was named as left out.
QString SavedAs(const QString& source, const QString& target)
{
    ImageIO io;
    io.Load(source);
    io.Save(source, target, io.pixels, 0.9f);
    return io.metadataRefused;
}

} // namespace

// The toolkit moves the packet's exif: properties into directories of its own as it writes
// a TIFF: a copy whose first directory points at the photo's own directories still holds
// them, in one or the other.
TEST(MetadataCarriedOrNamed, ExifPropertiesOfTheXmpSurviveATiffSave)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    TestJpegOptions withExif;
    withExif.exif = TestExifBlockOf({{8, {{0x010F, 2, 6, 100}, {0x8769, 4, 1, 50}}}, {50, {{0x8827, 3, 1, 200}}}});
    const QByteArray exif = " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
    const QByteArray xmpOnly = "<exif:UserComment" + exif + "><rdf:Alt><rdf:li xml:lang=\"x-default\">Low tide</rdf:li>"
                               "</rdf:Alt></exif:UserComment><exif:ImageUniqueID" + exif + ">0123456789abcdef"
                               "</exif:ImageUniqueID><exif:SubjectDistance" + exif + ">5/2</exif:SubjectDistance>";
    const QString jpegAsTiff = JpegWith(folder, "jpeg.tif", QByteArray(), withExif);
    QFile::remove(jpegAsTiff);
    WriteTestJpeg(folder.filePath("exif.jpg"), withExif);
    QFile::rename(folder.filePath("exif.jpg"), jpegAsTiff);
    const struct
    {
        const char* name;
        QString source;
        QMap<QString, QString> saved;
    } cases[] = {
        {"gps_directory_and_xmp_only_gps",
         TiffTaggedBy(folder, "gps.tif",
                      {"-GPSLatitude=43.5", "-GPSLatitudeRef=N", "-XMP-exif:GPSAltitude=120",
                       "-XMP-exif:GPSImgDirection=90"}),
         {{"GPSLatitude", "43.5"}, {"GPSAltitude", "120"}, {"GPSImgDirection", "90"}}},
        {"exif_directory_and_xmp_only_exif",
         TiffTaggedBy(folder, "exif.tif",
                      {"-ISO=200", "-XMP-exif:UserComment=Low tide", "-XMP-exif:ImageUniqueID=0123456789abcdef",
                       "-XMP-exif:SubjectDistance=2.5"}),
         {{"ISO", "200"}, {"UserComment", "Low tide"}, {"ImageUniqueID", "0123456789abcdef"},
          {"SubjectDistance", "2.5"}}},
        {"a_jpeg_under_a_tiffs_name", folder.writeFile("xmp.tif", WithTestXmp(ReadFileBytes(jpegAsTiff), xmpOnly, {})),
         {{"ISO", "200"}, {"UserComment", "Low tide"}, {"ImageUniqueID", "0123456789abcdef"},
          {"SubjectDistance", "2.5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder.filePath("saved.tif");
        SavedAs(c.source, target);
        const QMap<QString, QString> tags = Tags(target);
        for (auto tag = c.saved.begin(); tag != c.saved.end(); ++tag) {
            const QString inDirectories = tags.value("[ExifIFD] " + tag.key(), tags.value("[GPS] " + tag.key()));
            const QString value = inDirectories.isEmpty() ? tags.value("[XMP-exif] " + tag.key()) : inDirectories;
            EXPECT_EQ(value.toStdString(), tag.value().toStdString()) << tag.key().toStdString();
        }
        EXPECT_EQ(StructureWarnings(target).toStdString(), "");
    }
}

// Photoshop resources are opaque blocks a copy carries whole, beside the IPTC-IIM metadata
// it writes itself, into a JPEG or a TIFF, from a JPEG or a TIFF; the thumbnail of the
// pixels before stays behind.
TEST(MetadataCarriedOrNamed, PhotoshopResourcesAreCarriedWhole)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QString jpeg = JpegWith(folder, "photo.jpg", App13(EditorsResources));
    const QString tiffSource = TiffTaggedBy(
        folder, "photo.tif", {"-Make=Brume", "-Photoshop:URL=https://example.com/ana", "-Photoshop:CopyrightFlag=True"});
    const std::vector<int> carried = {0x040A, 0x040B, 0x03ED, 0x07D0, 0x0BB7, 0x041A};
    for (const QString& source : {jpeg, tiffSource}) {
        for (const QString& suffix : {QStringLiteral("jpg"), QStringLiteral("tif")}) {
            SCOPED_TRACE((QFileInfo(source).suffix() + " to " + suffix).toStdString());
            const QString target = folder.filePath("saved." + suffix);
            EXPECT_EQ(SavedAs(source, target).toStdString(), "");
            const QMap<QString, QString> tags = Tags(target);
            EXPECT_EQ(tags.value("[Photoshop] CopyrightFlag").toStdString(), "1");
            EXPECT_EQ(tags.value("[Photoshop] URL").toStdString(), "https://example.com/ana");
            EXPECT_EQ(tags.value("[Photoshop] PhotoshopThumbnail").toStdString(), "");
            if (source == jpeg) {
                EXPECT_EQ(tags.value("[Photoshop] ClippingPathName").toStdString(), "Clip");
            }
            if (source == jpeg && suffix == "jpg") {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(ResourceNumbers(JpegMarkerScan::ReadMetadata(file.handle(), nullptr).photoshopResources),
                          carried);
            }
            EXPECT_EQ(StructureWarnings(target).toStdString(), "");
        }
    }
}

// The TIFF with the count and the value field of its first directory's entry of that tag
// changed (in its own byte order).
QByteArray WithEntryChanged(QByteArray tiff, quint16 tag, quint32 count, quint32 valueField)
{
    const bool big = tiff.startsWith("MM");
    const auto number = [&tiff, big](int at, int length) {
        return int(ByteOrder::Read(tiff.constData() + at, length, big));
    };
    const int first = number(4, 4);
    for (int entry = first + 2; entry < first + 2 + 12 * number(first, 2); entry += 12) {
        if (number(entry, 2) != tag)
            continue;
        tiff.replace(entry + 4, 4, ByteOrder::Number(count, 4, big));
        tiff.replace(entry + 8, 4, ByteOrder::Number(valueField, 4, big));
    }
    return tiff;
}

// Photoshop resources a hostile file sends are read within their bytes and bound: what is
// read whole is carried, what is not is named once, and the photo saves.
TEST(MetadataCarriedOrNamed, BrokenPhotoshopResourcesAreNamedOnce)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray iptc = Resource(0x0404, QByteArray("\x1C\x02\x19\x00\x04"
                                                        "boat",
                                                        9));
    const QByteArray url = Resource(0x040B, "https://example.com/ana");
    // A resource whose length runs past the end, and one whose name does.
    const QByteArray runsOn = "8BIM" + ByteOrder::Number(0x0BB7, 2, true) + QByteArray(2, '\0')
                              + ByteOrder::Number(0x7FFFFFF0, 4, true) + "Clip";
    const QByteArray longName = "8BIM" + ByteOrder::Number(0x0BB7, 2, true) + QByteArray(1, '\xFF') + "Cl";
    // A plug-in's resources, a number each.
    QByteArray overTheBound;
    for (quint16 segment = 0; segment < 18; ++segment)
        overTheBound += App13(Resource(0x0FA0 + segment, QByteArray(60000, 's')));
    const QByteArray tiff =
        ReadFileBytes(TiffTaggedBy(folder, "url.tif", {"-Make=Brume", "-Photoshop:URL=https://example.com/ana"}));
    const struct
    {
        const char* name;
        QString source;
        const char* refused;
        const char* savedUrl;
    } cases[] = {
        {"a_length_past_the_end", JpegWith(folder, "runs-on.jpg", App13(iptc + url + runsOn)),
         "its Photoshop resources from the first broken one on", "https://example.com/ana"},
        {"a_name_past_the_end", JpegWith(folder, "long-name.jpg", App13(iptc + url + longName)),
         "its Photoshop resources from the first broken one on", "https://example.com/ana"},
        {"broken_before_the_iptc", JpegWith(folder, "before.jpg", App13(url + runsOn + iptc)),
         "its Photoshop resources from the first broken one on, and any IPTC-IIM metadata among them",
         "https://example.com/ana"},
        {"over_the_bound", JpegWith(folder, "bound.jpg", App13(iptc + url) + overTheBound),
         "its Photoshop resources beyond the first 1 MB", "https://example.com/ana"},
        {"a_tiffs_past_the_files_end", folder.writeFile("past.tif", WithEntryChanged(tiff, 0x8649, 50, 0x7FFFFF00)),
         "its Photoshop resources, which lie where no reader finds them, and any IPTC-IIM metadata among them", ""},
        {"a_tiffs_count_no_file_holds", folder.writeFile("count.tif", WithEntryChanged(tiff, 0x8649, 0x01000000, 8)),
         "its Photoshop resources, which lie where no reader finds them, and any IPTC-IIM metadata among them", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& suffix : {QStringLiteral("jpg"), QStringLiteral("tif")}) {
            const QString target = folder.filePath("saved." + suffix);
            EXPECT_EQ(SavedAs(c.source, target).toStdString(), c.refused);
            EXPECT_EQ(Tags(target).value("[Photoshop] URL").toStdString(), c.savedUrl);
            EXPECT_EQ(StructureWarnings(target).toStdString(), "");
        }
    }
}

// The kinds of metadata an editor copies into Photoshop resources, which a copy leaves behind.
enum class Copied { Xmp, Exif, Profile };

// A photo (a JPEG or a TIFF by suffix) whose Photoshop resources hold resource, and which,
// where own, holds the kind of metadata it copies in its own place as well.
QString WithCopyAmongResources(TempFolder& folder, const QString& name, const QByteArray& resource, Copied kind,
                               bool own)
{
    const QByteArray xmp = TestXmpPacket("<xmp:Label>own</xmp:Label>");
    if (name.endsWith(".jpg")) {
        TestJpegOptions options;
        QByteArray segments = App13(resource);
        if (own && kind == Copied::Xmp)
            segments += JpegSegment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp);
        if (own && kind == Copied::Exif)
            options.exif = TestExifBlock(72, 72, 2, false);
        if (own && kind == Copied::Profile)
            options.colourProfile = WideGamutIccProfile();
        return JpegWith(folder, name, segments, options);
    }
    TestTiffOptions options;
    if (own && kind == Copied::Xmp)
        options.xmp = xmp;
    if (own && kind == Copied::Profile)
        options.colourProfile = WideGamutIccProfile();
    const QString path = folder.filePath(name);
    WriteTestTiff(path, options);
    // The tool writes a URL resource of the same size, which then gives way to resource.
    const QByteArray url(resource.size() - 12, 'u');
    QStringList arguments{"-q", "-overwrite_original", "-Photoshop:URL=" + QString::fromLatin1(url)};
    if (own && kind == Copied::Exif)
        arguments << "-ExifIFD:ExposureTime=0.01";
    RunTool("exiftool", arguments + QStringList{path});
    QByteArray tiff = ReadFileBytes(path);
    const int at = tiff.indexOf(Resource(0x040B, url));
    EXPECT_GE(at, 0) << "the tool wrote no URL resource";
    return folder.writeFile(name, tiff.replace(at, resource.size(), resource));
}

// A copy carries a photo's XMP, Exif and ICC profile from their own places, never from the
// copies an editor keeps among its Photoshop resources: where those copies are all the photo
// has of a kind, that metadata is named, once; beside the photo's own it goes unsaid.
TEST(MetadataCarriedOrNamed, MetadataKeptOnlyAmongPhotoshopResourcesIsNamed)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray exif = TestExifBlock(300, 300, 2, false);
    const struct
    {
        const char* name;
        QByteArray resource;
        Copied kind;
        const char* named;
    } cases[] = {
        {"xmp", Resource(0x0424, TestXmpPacket("<xmp:Label>copy</xmp:Label>")), Copied::Xmp,
         "its XMP metadata kept only inside its Photoshop resources, which a copy does not carry"},
        {"exif", Resource(0x0422, exif.mid(6)), Copied::Exif,
         "its Exif metadata kept only inside its Photoshop resources, which a copy does not carry"},
        {"profile", Resource(0x040F, IccProfileOfSize(400)), Copied::Profile,
         "its ICC profile kept only inside its Photoshop resources, which a copy does not carry"},
    };
    for (const auto& c : cases)
        for (const QString& suffix : {QStringLiteral("jpg"), QStringLiteral("tif")})
            for (const bool own : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (own ? " beside its own " : " alone ") + suffix.toStdString());
                const QString source = WithCopyAmongResources(
                    folder, QStringLiteral("%1-%2.%3").arg(c.name).arg(int(own)).arg(suffix), c.resource, c.kind, own);
                const QString target = folder.filePath("saved." + suffix);
                EXPECT_EQ(SavedAs(source, target).toStdString(), own ? "" : c.named);
                EXPECT_TRUE(QFileInfo(target).size() > 0);
            }
}

// Application segments a copy does not carry are named by kind, in one line, each kind once.
TEST(MetadataCarriedOrNamed, ApplicationSegmentsNotCarriedAreNamedByKind)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray exif = TestExifBlockOf({{8, {{0x010F, 2, 6, 100}}}});
    const QByteArray segments =
        JpegSegment(0xE1, exif) + JpegSegment(0xE1, QByteArray("QVCI\0\1\2", 7)) + JpegSegment(0xE1, exif)
        + JpegSegment(0xE2, QByteArray("FPXR\0\0\1", 7)) + JpegSegment(0xE3, QByteArray(20, '\0'))
        + JpegSegment(0xEB, QByteArray("JP\0\1\0\0\0\1jumb", 12)) + JpegSegment(0xEB, QByteArray("JP\0\2", 4))
        + JpegSegment(0xEC, QByteArray("Ducky\0\1\0\4\0\0\0\x50", 13)) + JpegSegment(0xED, "Other 1.0")
        + JpegSegment(0xEF, "<b>whatever</b>");
    for (const QString& name : {QStringLiteral("photo.jpg"), QStringLiteral("photo.tif")}) {
        SCOPED_TRACE(name.toStdString());
        const QString source = JpegWith(folder, name, segments);
        ImageIO io;
        io.Load(source);
        EXPECT_TRUE(io.metadataRefused.contains(
            "its JPEG segments APP1 QVCI, APP1 Exif after the first, APP2 FPXR, APP3, APP11 JUMBF, APP12 Ducky, "
            "APP13 Other, APP15, which a copy does not carry"))
            << io.metadataRefused.toStdString();
        EXPECT_EQ(io.metadataRefused.count("JPEG segments"), 1);
    }
    // Those a copy writes anew or carries are not.
    ImageIO plain;
    plain.Load(JpegWith(folder, "plain.jpg", JpegSegment(0xEE, QByteArray("Adobe\0\144\0\0\0\0\1", 12))));
    EXPECT_EQ(plain.metadataRefused.toStdString(), "");
}

// A segment's kind is named by its identifier only where it has one: letters that run on
// past any identifier's length are data. Past eight kinds the rest are counted, each
// kind once.
TEST(MetadataCarriedOrNamed, ApplicationSegmentsOfManyKindsAreNamedSensibly)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const struct
    {
        const char* name;
        QByteArray segments;
        const char* named;
    } cases[] = {
        {"letters_that_run_on",
         JpegSegment(0xE7, QByteArray("app7").repeated(40)) + JpegSegment(0xE7, QByteArray("x").repeated(16) + '\0')
             + JpegSegment(0xE8, QByteArray("Meta\0\1", 6)) + JpegSegment(0xE9, QByteArray("SixteenLetters16\0", 17)),
         "its JPEG segments APP7, APP8 Meta, APP9, which a copy does not carry"},
        {"an_identifier_of_fifteen_letters", JpegSegment(0xE3, QByteArray("ABCDEFGHIJKLMNO\0", 16)),
         "its JPEG segments APP3 ABCDEFGHIJKLMNO, which a copy does not carry"},
        {"thirteen_kinds",
         JpegSegment(0xE3, "a") + JpegSegment(0xE4, "b") + JpegSegment(0xE5, "c") + JpegSegment(0xE6, "d")
             + JpegSegment(0xE7, "e") + JpegSegment(0xE8, "f") + JpegSegment(0xE9, "g") + JpegSegment(0xEA, "h")
             + JpegSegment(0xEA, "h") + JpegSegment(0xEA, "i") + JpegSegment(0xEB, "j") + JpegSegment(0xEC, "k")
             + JpegSegment(0xEF, "l") + JpegSegment(0xEF, "m"),
         "its JPEG segments APP3 a, APP4 b, APP5 c, APP6 d, APP7 e, APP8 f, APP9 g, APP10 h and those of 5 more "
         "kinds, which a copy does not carry"},
        {"nine_kinds",
         JpegSegment(0xE3, "a") + JpegSegment(0xE4, "b") + JpegSegment(0xE5, "c") + JpegSegment(0xE6, "d")
             + JpegSegment(0xE7, "e") + JpegSegment(0xE8, "f") + JpegSegment(0xE9, "g") + JpegSegment(0xEA, "h")
             + JpegSegment(0xEA, "i"),
         "its JPEG segments APP3 a, APP4 b, APP5 c, APP6 d, APP7 e, APP8 f, APP9 g, APP10 h and those of 1 more "
         "kind, which a copy does not carry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageIO io;
        io.Load(JpegWith(folder, "photo.jpg", c.segments));
        EXPECT_EQ(io.metadataRefused.toStdString(), c.named);
    }
}

// A JPEG's Exif block may hold XMP and IPTC-IIM in its first directory, as a TIFF does: a
// JPEG copy keeps them with the block, a TIFF copy names them.
TEST(MetadataCarriedOrNamed, XmpAndIptcInsideAJpegsExifAreNamedForATiffCopy)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    TestJpegOptions options;
    options.exif = TestExifBlockOf({{8, {{0x010F, 2, 6, 100}, {0x02BC, 7, 6, 100}, {0x83BB, 7, 6, 100}}}});
    const struct
    {
        const char* name;
        const char* refused;
    } cases[] = {
        {"photo.jpg", ""},
        {"photo.tif", "the XMP and IPTC-IIM metadata inside its Exif block, which a TIFF copy does not carry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = folder.filePath(c.name);
        WriteTestJpeg(source, options);
        ImageIO io;
        io.Load(source);
        EXPECT_EQ(io.metadataRefused.toStdString(), c.refused);
    }
}

// The colour filter's pattern of a photo's Exif as its copy holds it, read in the copy's
// own byte order: its width and height, then the colours; empty when it has none.
std::vector<unsigned> CfaPatternOf(const QString& path)
{
    ImageIO io;
    io.Load(path);
    QByteArray block = io.exifBlock;
    if (block.size() < 6)
        return {};
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + 6, std::size_t(block.size()) - 6);
    std::uint32_t exif = 0;
    for (const std::size_t entry : tiff.ReadByteOrder() ? tiff.Entries(tiff.Long(4)) : std::vector<std::size_t>())
        if (tiff.Tag(entry) == 0x8769)
            tiff.UnsignedValue(entry, exif);
    for (const std::size_t entry : tiff.Entries(exif)) {
        const std::size_t at = tiff.ValueOffset(entry);
        if (tiff.Tag(entry) != 0xA302 || at == tiff.Length() || tiff.ValueSize(entry) < 4)
            continue;
        std::vector<unsigned> pattern = {tiff.Short(at), tiff.Short(at + 2)};
        for (std::size_t c = 4; c < tiff.ValueSize(entry); ++c)
            pattern.push_back(tiff.Data()[at + c]);
        return pattern;
    }
    return {};
}

// A copy is read in its own byte order as its source was: values of type UNDEFINED that
// hold numbers (a colour filter's pattern) are in the order of the copy's file.
TEST(MetadataCarriedOrNamed, ACopyIsReadInItsOwnByteOrder)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const std::vector<unsigned> pattern = {2, 2, 0, 1, 1, 2};
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const QString source = TiffTaggedBy(folder, "photo.tif", {"-Make=Brume", "-ExifIFD:CFAPattern#=2 2 0 1 1 2"},
                                            bigEndian);
        ASSERT_EQ(CfaPatternOf(source), pattern);
        for (const QString& suffix : {QStringLiteral("tif"), QStringLiteral("jpg")}) {
            const QString target = folder.filePath("saved." + suffix);
            SavedAs(source, target);
            EXPECT_EQ(CfaPatternOf(target), pattern) << suffix.toStdString();
        }
    }
}

// A directory that two roles point at is carried once, in the role its tags say.
TEST(MetadataCarriedOrNamed, ADirectorySharedByTwoRolesIsCarriedInItsOwn)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray tagged =
        ReadFileBytes(TiffTaggedBy(folder, "tagged.tif",
                                   {"-Make=Brume", "-ISO=200", "-GPSLatitude=43.5", "-GPSLatitudeRef=N"}));
    // The Exif directory's place is the GPS one's.
    const auto little = [&tagged](int at, int length) { return ByteOrder::Read(tagged.constData() + at, length, false); };
    const int first = int(little(4, 4));
    int gpsAt = 0;
    int exifEntry = 0;
    for (int entry = first + 2; entry < first + 2 + 12 * int(little(first, 2)); entry += 12) {
        if (little(entry, 2) == 0x8825)
            gpsAt = int(little(entry + 8, 4));
        if (little(entry, 2) == 0x8769)
            exifEntry = entry;
    }
    ASSERT_NE(gpsAt, 0);
    ASSERT_NE(exifEntry, 0);
    QByteArray shared = tagged;
    shared.replace(exifEntry + 8, 4, ByteOrder::Number(std::uint64_t(gpsAt), 4, false));
    const QString source = folder.writeFile("photo.tif", shared);
    const QString target = folder.filePath("saved.tif");
    // Nothing the source shows is lost: the directory is carried in its own role.
    EXPECT_EQ(SavedAs(source, target).toStdString(), "");
    const QMap<QString, QString> tags = Tags(target);
    EXPECT_EQ(tags.value("[GPS] GPSLatitude").toStdString(), "43.5");
    EXPECT_EQ(tags.value("[IFD0] Make").toStdString(), "Brume");
    EXPECT_FALSE(RunTool("exiftool", {"-validate", "-warning", "-a", target}).contains("Wrong IFD"));
    EXPECT_EQ(StructureWarnings(target).toStdString(), "");

    // A JPEG's Exif block alike, saved as a JPEG and as a TIFF: its GPS directory (a version
    // and a latitude's reference) under the Exif one's place and its own.
    TestJpegOptions options;
    options.exif = TestExifBlockOf(
        {{8, {{0x010F, 2, 6, 100}, {0x8769, 4, 1, 50}, {0x8825, 4, 1, 50}}},
         {50, {{0x0000, 1, 4, 0x0302}, {0x0001, 2, 2, 'N'}}}});
    const QString jpeg = folder.filePath("photo.jpg");
    WriteTestJpeg(jpeg, options);
    for (const QString& suffix : {QStringLiteral("jpg"), QStringLiteral("tif")}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString saved = folder.filePath("saved." + suffix);
        // The Exif entry is left out, and its directory carried as the GPS one.
        EXPECT_EQ(SavedAs(jpeg, saved).toStdString(), "");
        const QMap<QString, QString> savedTags = Tags(saved);
        EXPECT_EQ(savedTags.value("[GPS] GPSLatitudeRef").toStdString(), "N");
        EXPECT_EQ(savedTags.value("[GPS] GPSVersionID").toStdString(), "2 3 0 0");
        EXPECT_FALSE(RunTool("exiftool", {"-validate", "-warning", "-a", saved}).contains("Wrong IFD"));
    }
}

// XMP written by an editor that repeats a property is read, the first of each taken, and
// nothing of the toolkit's reaches standard error.
TEST(MetadataCarriedOrNamed, XmpThatRepeatsPropertiesIsReadQuietly)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    WriteTestJpeg(folder.filePath("plain.jpg"), TestJpegOptions{});
    const QString source = folder.writeFile(
        "photo.jpg", WithTestXmp(ReadFileBytes(folder.filePath("plain.jpg")),
                                 "<t:Kept>first</t:Kept><t:Kept>second</t:Kept><tiff:Make>Brume</tiff:Make>", {}));
    StandardErrorCapture standardError;
    ImageIO io;
    io.Load(source);
    for (const QString& suffix : {QStringLiteral("jpg"), QStringLiteral("tif")})
        io.Save(source, folder.filePath("saved." + suffix), io.pixels, 0.9f);
    EXPECT_EQ(standardError.Text().toStdString(), "");
    EXPECT_TRUE(io.metadata.Has(TestXmpNamespace, "Kept"));
}

// The toolkit turns the XMP's exif: properties into a TIFF's tags; a shape it cannot turn
// (a flash that is no structure of flags and numbers, components that are no list, a scene
// type that is no integer) once failed the save as a fault of the disk, a list of speed
// ratings lost all but its first, and properties it has no tag for went from the XMP it
// wrote. Such properties stay whole in the copy's XMP, beside the photo's other properties
// and tags.
TEST(MetadataCarriedOrNamed, ExifPropertiesTheToolkitCannotTagStayInTheXmp)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray exif = " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
    const struct
    {
        const char* name;
        QByteArray body;
        const char* property;
        const char* saved;
    } cases[] = {
        {"flash_as_a_plain_value", "<exif:Flash" + exif + ">x</exif:Flash>", "Flash", "x"},
        {"flash_fired_maybe",
         "<exif:Flash" + exif + " rdf:parseType=\"Resource\"><exif:Fired>maybe</exif:Fired></exif:Flash>",
         "FlashFired", "maybe"},
        {"flash_return_past_an_integer",
         "<exif:Flash" + exif + " rdf:parseType=\"Resource\"><exif:Return>99999999999</exif:Return></exif:Flash>",
         "FlashReturn", "99999999999"},
        {"flash_as_a_list", "<exif:Flash" + exif + "><rdf:Seq><rdf:li>1</rdf:li></rdf:Seq></exif:Flash>", "Flash", "1"},
        {"components_as_a_plain_value",
         "<exif:ComponentsConfiguration" + exif + ">1 2 3</exif:ComponentsConfiguration>",
         "ComponentsConfiguration", "1 2 3"},
        {"components_as_a_structure",
         "<exif:ComponentsConfiguration" + exif
             + " rdf:parseType=\"Resource\"><exif:Y>1</exif:Y></exif:ComponentsConfiguration>",
         "ComponentsConfigurationY", "1"},
        {"scene_type_no_integer", "<exif:SceneType" + exif + ">1.5</exif:SceneType>", "SceneType", "1.5"},
        {"file_source_past_an_integer", "<exif:FileSource" + exif + ">2147483648</exif:FileSource>", "FileSource",
         "2147483648"},
        {"two_speed_ratings",
         "<exif:ISOSpeedRatings" + exif + "><rdf:Seq><rdf:li>100</rdf:li><rdf:li>200</rdf:li></rdf:Seq>"
                                          "</exif:ISOSpeedRatings>",
         "ISO", "100, 200"},
        {"a_list_no_tag_holds",
         "<exif:SubjectArea" + exif + "><rdf:Seq><rdf:li>10</rdf:li><rdf:li>20</rdf:li></rdf:Seq></exif:SubjectArea>",
         "SubjectArea", "10, 20"},
        {"a_property_of_no_tag", "<exif:Foo" + exif + ">bar</exif:Foo>", "Foo", "bar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestTiffOptions options;
        options.xmp = TestXmpPacket(c.body + "<xmp:Label>kept</xmp:Label>");
        const QString source = folder.filePath("photo.tif");
        WriteTestTiff(source, options);
        RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Brume", source});
        const QString target = folder.filePath("saved.tif");
        try {
            SavedAs(source, target);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
            continue;
        }
        const QMap<QString, QString> tags = Tags(target);
        EXPECT_EQ(tags.value(QStringLiteral("[XMP-exif] ") + c.property).toStdString(), c.saved);
        EXPECT_EQ(tags.value("[XMP-xmp] Label").toStdString(), "kept");
        EXPECT_EQ(tags.value("[IFD0] Make").toStdString(), "Brume");
        EXPECT_EQ(StructureWarnings(target).toStdString(), "");
    }
}

// The toolkit takes the tiff: properties out of the XMP it writes into a TIFF and drops
// those of a shape it has no tag for: a copy keeps them in its XMP, as a JPEG copy does,
// but for those that describe the stored pixels, which are the copy's own.
TEST(MetadataCarriedOrNamed, TiffPropertiesOfTheXmpStayUnlessTheyDescribeTheStoredPixels)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const struct
    {
        const char* name;
        QByteArray body;
        const char* value;
        bool kept;
    } cases[] = {
        {"make_as_a_list",
         "<tiff:Make><rdf:Bag><rdf:li>Brume</rdf:li><rdf:li>Listed-maker</rdf:li></rdf:Bag></tiff:Make>",
         "Listed-maker", true},
        {"make_as_a_structure", "<tiff:Make rdf:parseType=\"Resource\"><tiff:x>Structured-maker</tiff:x></tiff:Make>",
         "Structured-maker", true},
        {"white_point_of_structures",
         "<tiff:WhitePoint><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><xmp:x>White-field</xmp:x></rdf:li>"
         "</rdf:Seq></tiff:WhitePoint>",
         "White-field", true},
        {"primaries_qualified",
         "<tiff:PrimaryChromaticities><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><rdf:value>1</rdf:value>"
         "<xmp:q>Primary-qualifier</xmp:q></rdf:li></rdf:Seq></tiff:PrimaryChromaticities>",
         "Primary-qualifier", true},
        {"transfer_function_of_lists",
         "<tiff:TransferFunction><rdf:Seq><rdf:li><rdf:Seq><rdf:li>Transfer-item</rdf:li></rdf:Seq></rdf:li>"
         "</rdf:Seq></tiff:TransferFunction>",
         "Transfer-item", true},
        {"bits_per_sample_as_text",
         "<tiff:BitsPerSample><rdf:Seq><rdf:li>Bits-word</rdf:li></rdf:Seq></tiff:BitsPerSample>", "Bits-word", false},
        {"width_as_text", "<tiff:ImageWidth>Width-word</tiff:ImageWidth>", "Width-word", false},
        {"resolution_as_text", "<tiff:XResolution>Resolution-word</tiff:XResolution>", "Resolution-word", false},
        {"subsampling_as_text",
         "<tiff:YCbCrSubSampling><rdf:Seq><rdf:li>Subsampling-word</rdf:li></rdf:Seq></tiff:YCbCrSubSampling>",
         "Subsampling-word", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestTiffOptions options;
        options.xmp = TestXmpPacket(c.body + "<xmp:Label>kept</xmp:Label>");
        const QString source = folder.filePath("photo.tif");
        WriteTestTiff(source, options);
        const QString target = folder.filePath("saved.tif");
        try {
            EXPECT_EQ(SavedAs(source, target).toStdString(), "");
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
            continue;
        }
        EXPECT_EQ(ReadFileBytes(target).contains(c.value), c.kept);
        // A list where a reader expects one value reads as the value again: asked for alone.
        EXPECT_EQ(RunTool("exiftool", {"-s3", "-XMP-xmp:Label", "-IFD0:ImageWidth", target}).toStdString(),
                  "kept\n" + std::to_string(options.width) + "\n");
        EXPECT_EQ(StructureWarnings(target).toStdString(), "");
    }
}

// A title in the default language and one other keeps both texts in every copy: the
// toolkit, given such a pair, gave the other language the default's text.
TEST(MetadataCarriedOrNamed, BothLanguagesOfATwoLanguageTextStayInEveryCopy)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray body = "<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour-text</rdf:li>"
                            "<rdf:li xml:lang=\"de\">Hafen-text</rdf:li></rdf:Alt></dc:title>"
                            "<exif:UserComment xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"><rdf:Alt><rdf:li xml:lang=\"x-default\">Comment-text</rdf:li>"
                            "<rdf:li xml:lang=\"fr\">Commentaire-text</rdf:li></rdf:Alt></exif:UserComment>";
    TestTiffOptions options;
    options.xmp = TestXmpPacket(body);
    const QString tiff = folder.filePath("photo.tif");
    WriteTestTiff(tiff, options);
    WriteTestJpeg(folder.filePath("plain.jpg"), TestJpegOptions());
    const QString jpeg = folder.writeFile("photo.jpg", WithTestXmp(ReadFileBytes(folder.filePath("plain.jpg")), body, {}));
    for (const QString& source : {tiff, jpeg})
        for (const char* saved : {"saved.tif", "saved.jpg"}) {
            SCOPED_TRACE(QFileInfo(source).fileName().toStdString() + " as " + saved);
            const QString target = folder.filePath(saved);
            EXPECT_EQ(SavedAs(source, target).toStdString(), "");
            const QByteArray bytes = ReadFileBytes(target);
            for (const char* text : {"Harbour-text", "Hafen-text", "Comment-text", "Commentaire-text"})
                EXPECT_TRUE(bytes.contains(text)) << text;
        }
    // Two items of one text the toolkit keeps, and a TIFF copy's description tag says it too.
    const QByteArray same = "<dc:description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:Alt>"
                            "<rdf:li xml:lang=\"x-default\">Quay-text</rdf:li><rdf:li xml:lang=\"en-GB\">Quay-text</rdf:li>"
                            "</rdf:Alt></dc:description>";
    options.xmp = TestXmpPacket(same);
    WriteTestTiff(tiff, options);
    const QString target = folder.filePath("same.tif");
    EXPECT_EQ(SavedAs(tiff, target).toStdString(), "");
    EXPECT_EQ(RunTool("exiftool", {"-s3", "-IFD0:ImageDescription", target}).toStdString(), "Quay-text\n");
}

// A sound flash, components and speed rating are the toolkit's to turn into tags, as before.
TEST(MetadataCarriedOrNamed, ExifPropertiesOfTheXmpInTheirShapeBecomeTags)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    const QByteArray exif = " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
    TestTiffOptions options;
    options.xmp = TestXmpPacket(
        "<exif:Flash" + exif + " rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired><exif:Return>0</exif:Return>"
        "<exif:Mode>1</exif:Mode><exif:Function>False</exif:Function><exif:RedEyeMode>False</exif:RedEyeMode>"
        "</exif:Flash><exif:ISOSpeedRatings" + exif
        + "><rdf:Seq><rdf:li>400</rdf:li></rdf:Seq></exif:ISOSpeedRatings>");
    const QString source = folder.filePath("photo.tif");
    WriteTestTiff(source, options);
    const QString target = folder.filePath("saved.tif");
    SavedAs(source, target);
    const QMap<QString, QString> tags = Tags(target);
    EXPECT_EQ(tags.value("[ExifIFD] Flash").toStdString(), "9");
    EXPECT_EQ(tags.value("[ExifIFD] ISO").toStdString(), "400");
}

namespace {

// A TIFF of 2 x 2 RGB samples laid out by hand: its directories hold their entries in the
// order given, so that a test can put the GPS entry before the Exif one, and two entries
// can lead to one directory.
class HandLaidTiff
{
public:
    struct Entry
    {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        QByteArray values; // in the file's order, padded by the layout
    };

    explicit HandLaidTiff(bool bigEndian) : bigEndian_(bigEndian)
    {
        bytes_ = QByteArray(bigEndian ? "MM" : "II") + Number(42, 2) + Number(0, 4) + QByteArray(12, '\x50');
    }

    QByteArray Number(std::uint64_t value, int length) const { return ByteOrder::Number(value, length, bigEndian_); }

    // Lays out a directory and the values that do not fit its entries; answers its place.
    std::uint32_t Directory(const std::vector<Entry>& entries)
    {
        std::vector<std::uint32_t> places;
        for (const Entry& entry : entries) {
            places.push_back(std::uint32_t(bytes_.size()));
            if (entry.values.size() > 4)
                bytes_ += entry.values + QByteArray(entry.values.size() % 2, '\0');
        }
        const auto at = std::uint32_t(bytes_.size());
        bytes_ += Number(entries.size(), 2);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const Entry& entry = entries[e];
            bytes_ += Number(entry.tag, 2) + Number(entry.type, 2) + Number(entry.count, 4);
            bytes_ += entry.values.size() > 4 ? Number(places[e], 4) : entry.values.leftJustified(4, '\0');
        }
        bytes_ += Number(0, 4);
        return at;
    }

    // The file whose first directory holds the picture's entries, then these.
    QByteArray File(const std::vector<Entry>& entries)
    {
        std::vector<Entry> first = {{256, 3, 1, Number(2, 2)},        {257, 3, 1, Number(2, 2)},
                                    {258, 3, 3, Number(8, 2).repeated(3)}, {259, 3, 1, Number(1, 2)},
                                    {262, 3, 1, Number(2, 2)},        {273, 4, 1, Number(8, 4)},
                                    {277, 3, 1, Number(3, 2)},        {278, 3, 1, Number(2, 2)},
                                    {279, 4, 1, Number(12, 4)},       {0x010F, 2, 6, QByteArray("Brume", 6)}};
        first.insert(first.end(), entries.begin(), entries.end());
        const std::uint32_t at = Directory(first);
        bytes_.replace(4, 4, Number(at, 4));
        return bytes_;
    }

private:
    bool bigEndian_;
    QByteArray bytes_;
};

} // namespace

// The directories under a TIFF's first one are carried each once, in the role their tags say,
// whatever the order of the first directory's entries and whichever entries lead to them;
// a directory carried in another role than its entry's loses nothing and is not named, one
// carried in none (a thumbnail's under the interoperability entry) is named.
TEST(MetadataCarriedOrNamed, EachDirectoryIsCarriedInTheRoleItsTagsSayInAnyOrder)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    enum Place {
        Exif,
        Gps,
        Interoperability,
        ExifWithInteroperabilityAtGps,
        ExifWithInteroperability,
        ExifWithInteroperabilityAtThumbnail,
        ExifWithAStrayGpsTag,
        GpsWithAStrayExifTag,
        GpsOfReferenceAndOneFraction,
        ThumbnailWithAnExifTag
    };
    const struct
    {
        const char* name;
        // Where the first directory's GPS entry and Exif entry lead, in that order of
        // entries (the GPS one first where gpsFirst).
        Place gps;
        Place exif;
        bool gpsFirst;
        std::vector<const char*> carried;
        std::vector<const char*> notCarried;
        // What the copy is said to leave out.
        const char* named;
    } cases[] = {
        {"gps_first_at_the_interoperability_directory", Interoperability, ExifWithInteroperability, true,
         {"[ExifIFD] ExposureTime", "[InteropIFD] InteropIndex"}, {"[GPS] GPSLatitudeRef", "[GPS] GPSLatitude"}, ""},
        {"exif_first_gps_at_the_interoperability_directory", Interoperability, ExifWithInteroperability, false,
         {"[ExifIFD] ExposureTime", "[InteropIFD] InteropIndex"}, {"[GPS] GPSLatitudeRef", "[GPS] GPSLatitude"}, ""},
        {"gps_first_exif_at_the_gps_directory", Gps, Gps, true, {"[GPS] GPSLatitudeRef", "[GPS] GPSLatitude"},
         {"[ExifIFD] GPSLatitudeRef", "[ExifIFD] ExposureTime"}, ""},
        {"gps_first_exif_at_the_exif_directory", Exif, Exif, true, {"[ExifIFD] ExposureTime"},
         {"[GPS] ExposureTime"}, ""},
        {"each_in_its_role_gps_first", Gps, Exif, true, {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef"}, {}, ""},
        {"entries_swapped", Exif, Gps, true, {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef"}, {}, ""},
        {"entries_swapped_exif_first", Exif, Gps, false, {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef"}, {}, ""},
        {"gps_first_interoperability_at_the_gps_directory", Gps, ExifWithInteroperabilityAtGps, true,
         {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef"},
         {"[InteropIFD] GPSLatitudeRef", "[InteropIFD] InteropIndex"}, ""},
        {"gps_at_an_interoperability_directory_of_its_own", Interoperability, Exif, true,
         {"[ExifIFD] ExposureTime", "[InteropIFD] InteropIndex"}, {"[GPS] GPSLatitudeRef"}, ""},
        {"interoperability_at_a_thumbnail_directory", Gps, ExifWithInteroperabilityAtThumbnail, false,
         {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef"}, {"[InteropIFD] Compression", "[InteropIFD] XResolution"},
         "the directory its interoperability entry leads to, whose tags are not interoperability ones"},
        // Most tags say the role; a stray one of the other role does not keep the entries
        // from being turned round.
        {"entries_swapped_each_with_a_stray_tag", ExifWithAStrayGpsTag, GpsWithAStrayExifTag, true,
         {"[ExifIFD] ExposureTime", "[GPS] GPSVersionID", "[GPS] GPSLatitudeRef"},
         {"[ExifIFD] InteropIndex", "[ExifIFD] GPSLatitudeRef"}, ""},
        // A latitude of fractions is GPS in any count: a reference and a latitude, split
        // evenly, leave the directory in its entry's role.
        {"gps_of_a_reference_and_one_fraction", GpsOfReferenceAndOneFraction, Exif, true,
         {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef", "[GPS] GPSLatitude"}, {"[InteropIFD] InteropIndex"}, ""},
        {"exif_at_a_thumbnail_directory_with_an_exif_tag", Gps, ThumbnailWithAnExifTag, false,
         {"[GPS] GPSLatitudeRef"}, {"[ExifIFD] Compression", "[ExifIFD] ImageUniqueID", "[ExifIFD] ThumbnailOffset"},
         "the directory its Exif entry leads to, whose tags are not Exif ones"},
    };
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? " big endian" : " little endian"));
            HandLaidTiff tiff(bigEndian);
            const QByteArray rational = tiff.Number(1, 4) + tiff.Number(100, 4);
            const std::uint32_t interoperability =
                tiff.Directory({{1, 2, 4, QByteArray("R98", 4)}, {2, 7, 4, "0100"}});
            const std::uint32_t gps = tiff.Directory(
                {{0, 1, 4, QByteArray::fromHex("02030000")}, {1, 2, 2, QByteArray("N", 2)},
                 {2, 5, 3, tiff.Number(48, 4) + tiff.Number(1, 4) + tiff.Number(51, 4) + tiff.Number(1, 4)
                               + tiff.Number(0, 4) + tiff.Number(1, 4)}});
            const std::vector<HandLaidTiff::Entry> exifEntries = {{0x829A, 5, 1, rational}, {0x9000, 7, 4, "0231"}};
            const auto exifWithInteroperabilityAt = [&](std::uint32_t at) {
                std::vector<HandLaidTiff::Entry> entries = exifEntries;
                entries.push_back({0xA005, 4, 1, tiff.Number(at, 4)});
                return tiff.Directory(entries);
            };
            const std::uint32_t thumbnail = tiff.Directory(
                {{0x0103, 3, 1, tiff.Number(6, 2)}, {0x011A, 5, 1, tiff.Number(72, 4) + tiff.Number(1, 4)},
                 {0x0201, 4, 1, tiff.Number(8, 4)}, {0x0202, 4, 1, tiff.Number(12, 4)}});
            const std::uint32_t places[] = {
                tiff.Directory(exifEntries),
                gps,
                interoperability,
                exifWithInteroperabilityAt(gps),
                exifWithInteroperabilityAt(interoperability),
                exifWithInteroperabilityAt(thumbnail),
                tiff.Directory({{0x0005, 1, 1, QByteArray(1, '\1')}, exifEntries[0], exifEntries[1]}),
                tiff.Directory({{0, 1, 4, QByteArray::fromHex("02030000")},
                                {1, 2, 2, QByteArray("N", 2)},
                                {0x9003, 2, 20, QByteArray("2020:01:01 00:00:00", 20)}}),
                tiff.Directory({{1, 2, 4, QByteArray("N\0\0", 4)}, {2, 5, 1, rational}}),
                tiff.Directory({{0x0103, 3, 1, tiff.Number(6, 2)},
                                {0x011A, 5, 1, tiff.Number(72, 4) + tiff.Number(1, 4)},
                                {0x0201, 4, 1, tiff.Number(8, 4)},
                                {0x0202, 4, 1, tiff.Number(100, 4)},
                                {0xA420, 2, 6, QByteArray("KEEP1", 6)}}),
            };
            const HandLaidTiff::Entry gpsEntry{0x8825, 4, 1, tiff.Number(places[c.gps], 4)};
            const HandLaidTiff::Entry exifEntry{0x8769, 4, 1, tiff.Number(places[c.exif], 4)};
            const QString source = folder.writeFile(
                "photo.tif", tiff.File(c.gpsFirst ? std::vector<HandLaidTiff::Entry>{gpsEntry, exifEntry}
                                                  : std::vector<HandLaidTiff::Entry>{exifEntry, gpsEntry}));
            const QString target = folder.filePath("saved.tif");
            const QString leftOut = SavedAs(source, target);
            const QMap<QString, QString> tags = Tags(target);
            for (const char* tag : c.carried)
                EXPECT_TRUE(tags.contains(tag)) << tag;
            for (const char* tag : c.notCarried)
                EXPECT_FALSE(tags.contains(tag)) << tag;
            EXPECT_EQ(tags.value("[IFD0] Make").toStdString(), "Brume");
            EXPECT_EQ(leftOut.toStdString(), c.named);
            EXPECT_FALSE(RunTool("exiftool", {"-validate", "-warning", "-a", target}).contains("Wrong IFD"));
            EXPECT_EQ(StructureWarnings(target).toStdString(), "");
        }
    }
}

// A tag of no role in a GPS, Exif or interoperability directory (padding some systems' photo
// tools write, a number of a later standard, a maker's private tag) leaves the directory in
// the role its entry gives: the copy carries it whole and names nothing.
TEST(MetadataCarriedOrNamed, ATagOfNoRoleLeavesItsDirectoryInItsRole)
{
    const CreatorToolSandbox creatorTool;
    TempFolder folder;
    enum Place { Gps, Exif, Interoperability };
    const struct
    {
        const char* name;
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
    } extras[] = {
        {"padding", 0xEA1C, 7, 8},
        {"a_later_gps_number", 0x0020, 3, 1},
        {"a_private_tag", 0xBEEF, 7, 8},
        {"an_offset_schema", 0xEA1D, 9, 1},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Place place : {Gps, Exif, Interoperability}) {
            for (const auto& extra : extras) {
                SCOPED_TRACE(std::string(extra.name) + " in directory " + std::to_string(int(place))
                             + (bigEndian ? " big endian" : " little endian"));
                HandLaidTiff tiff(bigEndian);
                const auto with = [&](Place at, std::vector<HandLaidTiff::Entry> entries) {
                    if (at == place) {
                        entries.push_back({extra.tag, extra.type, extra.count,
                                           extra.count == 8 ? QByteArray("\x1c\xea", 2) + QByteArray(6, '\0')
                                                            : tiff.Number(5, extra.type == 3 ? 2 : 4)});
                        std::sort(entries.begin(), entries.end(),
                                  [](const auto& a, const auto& b) { return a.tag < b.tag; });
                    }
                    return tiff.Directory(entries);
                };
                const std::uint32_t interoperability =
                    with(Interoperability, {{1, 2, 4, QByteArray("R98", 4)}, {2, 7, 4, "0100"}});
                const std::uint32_t gps = with(
                    Gps, {{0, 1, 4, QByteArray::fromHex("02030000")}, {1, 2, 2, QByteArray("N", 2)},
                          {2, 5, 3, tiff.Number(48, 4) + tiff.Number(1, 4) + tiff.Number(51, 4) + tiff.Number(1, 4)
                                        + tiff.Number(0, 4) + tiff.Number(1, 4)}});
                const std::uint32_t exif = with(Exif, {{0x829A, 5, 1, tiff.Number(1, 4) + tiff.Number(100, 4)},
                                                       {0x9000, 7, 4, "0231"},
                                                       {0xA005, 4, 1, tiff.Number(interoperability, 4)}});
                const QString source = folder.writeFile(
                    "photo.tif",
                    tiff.File({{0x8769, 4, 1, tiff.Number(exif, 4)}, {0x8825, 4, 1, tiff.Number(gps, 4)}}));
                const QString target = folder.filePath("saved.tif");
                EXPECT_EQ(SavedAs(source, target).toStdString(), "");
                const QMap<QString, QString> tags = Tags(target);
                for (const char* tag : {"[ExifIFD] ExposureTime", "[GPS] GPSLatitudeRef", "[GPS] GPSLatitude",
                                        "[InteropIFD] InteropIndex"})
                    EXPECT_TRUE(tags.contains(tag)) << tag;
                EXPECT_FALSE(RunTool("exiftool", {"-validate", "-warning", "-a", target}).contains("Wrong IFD"));
            }
        }
    }
}

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/xmp/XmpBounds.h"
#include "formats/xmp/XmpNamespaceLedger.h"
#include "formats/xmp/XmpToolkit.h"
#include "support/CaseName.h"
#include "support/CreatorToolSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/TestXmpFiles.h"

namespace {

QByteArray PlainJpeg()
{
    TempFolder folder;
    WriteTestJpeg(folder.filePath("plain.jpg"), TestJpegOptions{});
    return ReadFileBytes(folder.filePath("plain.jpg"));
}

const QByteArray Kept = "<t:Kept>yes</t:Kept>";
const QByteArray Extra = "<t:Extra>more</t:Extra>";

// Properties that each declare a namespace of their own, all with the prefix "a", at
// addresses named after tag.
QByteArray NamespacePerProperty(int count, const char* tag)
{
    return RepeatedTestXmp(count, "<a:p xmlns:a=\"http://" + QByteArray(tag) + ".example/#/\">x</a:p>");
}

// Sibling properties of the description, each of its own name.
QByteArray SiblingProperties(int count)
{
    return RepeatedTestXmp(count, "<t:p#>v</t:p#>");
}

// A list of that many documents the photo was made from, as editors keep it.
QByteArray DocumentAncestors(int count)
{
    QByteArray list = "<photoshop:DocumentAncestors xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"><rdf:Bag>";
    list.reserve(count * 60 + 200);
    for (int i = 0; i < count; ++i)
        list += "<rdf:li>xmp.did:" + QByteArray::number(i, 16).rightJustified(32, '0') + "</rdf:li>";
    return list + "</rdf:Bag></photoshop:DocumentAncestors>";
}

// count lists t:L0, t:L1, ... of that many items each.
QByteArray Lists(int count, int items)
{
    return RepeatedTestXmp(count, "<t:L#><rdf:Bag>" + QByteArray("<rdf:li>i</rdf:li>").repeated(items)
                                      + "</rdf:Bag></t:L#>");
}

// A structure whose fields are all attributes of one element.
QByteArray StructureOfAttributes(int count)
{
    return "<t:S><rdf:Description" + RepeatedTestXmp(count, " t:a#=\"v\"") + "/></t:S>";
}

struct HostileXmp
{
    const char* name;
    QByteArray (*photo)();
    // What the reason for leaving metadata out must hold; empty when nothing is left out.
    const char* refused;
    // The standard packet's property and the extended packet's survive loading and saving.
    bool keepsStandard;
    bool keepsExtended;
};

class HostileMetadata : public ::testing::TestWithParam<HostileXmp>
{
protected:
    CreatorToolSandbox creatorTool{QStringLiteral("Brume Ombrel")};
};

// The photo always opens and saves; what of its XMP is sound goes along, and the saved
// file is read back through the toolkit's own JPEG handler.
TEST_P(HostileMetadata, OpensAndSavesThePhotoWithTheMetadataThatIsSound)
{
    const HostileXmp& c = GetParam();
    TempFolder folder;
    const QString source = folder.writeFile("photo.jpg", c.photo());
    ImageIO io;
    io.Load(source);
    ASSERT_TRUE(io.pixels);
    EXPECT_EQ(io.pixels->bounds.Width(), 32);
    EXPECT_TRUE(io.metadataRefused.contains(QLatin1String(c.refused))) << io.metadataRefused.toStdString();
    EXPECT_EQ(io.metadataRefused.isEmpty(), *c.refused == '\0') << io.metadataRefused.toStdString();

    const QString target = folder.filePath("saved.jpg");
    io.Save(source, target, io.pixels, 0.9f);
    EXPECT_EQ(ReadTestXmpProperty(target, TestXmpNamespace, "Kept"), c.keepsStandard ? "yes" : "");
    EXPECT_EQ(ReadTestXmpProperty(target, TestXmpNamespace, "Extra"), c.keepsExtended ? "more" : "");
    EXPECT_EQ(ReadTestXmpProperty(target, XmpPacket::BasicNamespace, "CreatorTool"), "Brume Ombrel");

    ImageIO again;
    again.Load(target);
    EXPECT_TRUE(again.metadataRefused.isEmpty()) << again.metadataRefused.toStdString();
    QByteArray extra;
    again.metadata.GetText(TestXmpNamespace, "Extra", extra);
    EXPECT_EQ(extra, c.keepsExtended ? "more" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Crafted, HostileMetadata,
    ::testing::Values(
        HostileXmp{"standard_only", [] { return WithTestXmp(PlainJpeg(), Kept + Extra, QByteArray()); }, "", true,
                   true},
        // Several chunks, and a packet too large for one segment when saved again.
        HostileXmp{"sound_extended_in_chunks",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(8000), 20000); }, "",
                   true, true},
        // A property past a bound goes alone, in every bound, the rest of its packet kept.
        HostileXmp{"extended_nested_50000_levels",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + NestedTestXmpBody(50000)); },
                   "its XMP property t:Deep, which nests more than 128 levels deep", true, true},
        // Each property is a level of its own: the packet's frame above it is not counted.
        HostileXmp{"standard_nested_128_levels",
                   [] { return WithTestXmp(PlainJpeg(), Kept + Extra + NestedTestXmpBody(127), QByteArray()); }, "",
                   true, true},
        // A property beyond the bounds on its own is left out alone, the rest kept.
        HostileXmp{"extended_with_150000_items",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(150000)); },
                   "its XMP property t:Many, of ", true, true},
        // An editor's list of a document's ancestors, beside the creator.
        HostileXmp{"extended_with_60000_document_ancestors",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + DocumentAncestors(60000)); },
                   "its XMP property photoshop:DocumentAncestors, of ", true, true},
        HostileXmp{"extended_past_the_items_read",
                   [] {
                       return WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(XmpBounds::MostItemsRead));
                   },
                   "its XMP property t:Many, of ", true, true},
        // Lists each within the bounds that together pass the items read.
        HostileXmp{"extended_with_998_lists_of_201_items", [] { return WithTestXmp(PlainJpeg(), Kept, Extra + Lists(998, 201)); },
                   "its XMP property t:L", true, true},
        HostileXmp{"standard_nested_200_levels",
                   [] { return WithTestXmp(PlainJpeg(), Kept + Extra + NestedTestXmpBody(200), QByteArray()); },
                   "its XMP property t:Deep, which nests more than 128 levels deep", true, true},
        HostileXmp{"extended_chunk_missing",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(8000), 20000, 1); },
                   "extended XMP metadata is incomplete", true, false},
        HostileXmp{"extended_not_xml",
                   [] {
                       QByteArray photo = WithTestXmp(PlainJpeg(), Kept, Extra);
                       return photo.replace("<t:Extra>", "<t:Extra <");
                   },
                   "extended XMP metadata is not valid XMP", true, false},
        // Every declaration a namespace for the toolkit's process-wide table, each new one
        // found a prefix by counting up from "a".
        HostileXmp{"extended_declaring_a_namespace_per_property",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + NamespacePerProperty(2001, "declared")); },
                   "declares namespaces more than", true, false},
        HostileXmp{"extended_bringing_65_new_namespaces",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + NamespacePerProperty(65, "brought")); },
                   "its XMP property a:p, which brings more than the 64 namespaces new to the program", true, true},
        HostileXmp{"extended_bringing_63_new_namespaces",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + NamespacePerProperty(63, "welcome")); }, "",
                   true, true},
        // The toolkit looks for each property among all those before it: those past the bound
        // go, in the text's order.
        HostileXmp{"extended_with_1002_properties",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + SiblingProperties(1000)); },
                   "which takes its XMP metadata past the", true, true},
        HostileXmp{"extended_with_991_properties",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + SiblingProperties(990)); }, "", true, true},
        // What a save adds counts against no bound, so that a packet at the bound is saved and
        // read back whole.
        HostileXmp{"extended_with_1000_properties",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + SiblingProperties(998)); }, "", true, true},
        // Extended chunks no standard packet names are named, not dropped in silence (the
        // standard packet names another property, of a name as long).
        HostileXmp{"extended_chunks_no_packet_names",
                   [] {
                       return WithTestXmp(PlainJpeg(), Kept, Extra)
                           .replace("xmpNote:HasExtendedXMP>", "xmpNote:HasExtendedXMQ>");
                   },
                   "its JPEG segments APP1 extended XMP no main packet points to, which a copy does not carry", true,
                   false},
        // With another segment a copy does not carry: one phrase names both kinds.
        HostileXmp{"extended_chunks_no_packet_names_beside_an_app3_segment",
                   [] {
                       QByteArray photo = WithTestXmp(PlainJpeg(), Kept, Extra)
                                              .replace("xmpNote:HasExtendedXMP>", "xmpNote:HasExtendedXMQ>");
                       return photo.insert(2, QByteArray("\xFF\xE3\x00\x06\x00\x00\x00\x00", 8));
                   },
                   "its JPEG segments APP3, APP1 extended XMP no main packet points to, which a copy does not carry",
                   true, false},
        // Attributes an XML reader can take are properties as elements are: past the bound
        // on properties the structure goes alone.
        HostileXmp{"extended_with_1001_attributes",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + StructureOfAttributes(1001)); },
                   "its XMP property t:S, which gives an element more than 1000 properties", true, true},
        // More than the reader may compare with each other refuse the text they are in.
        HostileXmp{"extended_past_the_attributes_a_reader_takes",
                   [] {
                       return WithTestXmp(PlainJpeg(), Kept,
                                          Extra + StructureOfAttributes(XmpBounds::MostAttributes + 1));
                   },
                   "gives an element more than 1007 attributes", true, false},
        // The toolkit splits a value into a node at each reference, a few hundred bytes each.
        HostileXmp{"extended_value_of_50000_references",
                   [] {
                       return WithTestXmp(PlainJpeg(), Kept,
                                          Extra + "<t:V>" + QByteArray("&amp;").repeated(50000) + "</t:V>");
                   },
                   "its XMP property t:V, of ", true, true},
        HostileXmp{"standard_value_of_60000_line_breaks_in_character_data",
                   [] {
                       return WithTestXmp(PlainJpeg(),
                                          Kept + Extra + "<t:V><![CDATA[" + QByteArray("\n").repeated(60000) + "]]></t:V>",
                                          QByteArray());
                   },
                   "its XMP property t:V, of ", true, true}),
    CaseName());

// A parser passes over a comment, and the toolkit is handed no text the bounds have not
// read as a parser does: XMP inside a comment is neither taken nor refused, whatever it
// holds, even where it is the first description of the extended packet (the merge of the
// packets starts there).
TEST(HostileMetadata, XmpInsideACommentIsNeitherTakenNorRefused)
{
    const struct
    {
        const char* name;
        QByteArray body;
        const char* property;
    } cases[] = {
        // Handed to the toolkit, this depth ends the process.
        {"nested_45000_levels", NestedTestXmpBody(45000), "Deep"},
        {"60000_items", ManyItemsTestXmpBody(60000), "Many"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray commented = QByteArray("<!-- <rdf:Description rdf:about=\"\" xmlns:t=\"") + TestXmpNamespace
                                     + "\">" + c.body + "</rdf:Description> -->";
        TempFolder folder;
        const QString path =
            folder.writeFile("photo.jpg", WithTestXmpText(PlainJpeg(), Kept, TestXmpPacket(Extra, commented)));
        ImageIO io;
        io.Load(path);
        EXPECT_TRUE(io.metadataRefused.isEmpty()) << io.metadataRefused.toStdString();
        QByteArray extra;
        EXPECT_TRUE(io.metadata.GetText(TestXmpNamespace, "Extra", extra));
        EXPECT_EQ(extra, "more");
        EXPECT_FALSE(io.metadata.Has(TestXmpNamespace, c.property));
    }
}

// Values are what the photo holds however they were written (references, character data,
// line breaks), on loading and in a saved copy.
TEST(HostileMetadata, ValuesWithinTheBoundsAreKeptWhole)
{
    const CreatorToolSandbox creatorTool(QStringLiteral("Brume Ombrel"));
    const QByteArray written = QByteArray("a&amp;b&lt;c&gt;&quot;d&#x26;\r\n").repeated(3000) + "<![CDATA[&<e>]]>";
    const QByteArray value = QByteArray("a&b<c>\"d&\n").repeated(3000) + "&<e>";
    TempFolder folder;
    const QString source =
        folder.writeFile("photo.jpg", WithTestXmp(PlainJpeg(), Kept, "<t:Extra>" + written + "</t:Extra>"));
    ImageIO io;
    io.Load(source);
    EXPECT_TRUE(io.metadataRefused.isEmpty()) << io.metadataRefused.toStdString();
    QByteArray read;
    EXPECT_TRUE(io.metadata.GetText(TestXmpNamespace, "Extra", read));
    EXPECT_EQ(read, value);

    const QString target = folder.filePath("saved.jpg");
    io.Save(source, target, io.pixels, 0.9f);
    EXPECT_EQ(ReadTestXmpProperty(target, TestXmpNamespace, "Extra"), value);
}

// Saving stamps and splits a copy of the photo's packet: the toolkit parses nothing again,
// however large the packet.
TEST(HostileMetadata, SavesParseNoPacketAgain)
{
    const CreatorToolSandbox creatorTool(QStringLiteral("Brume Ombrel"));
    TempFolder folder;
    const QString source = folder.writeFile(
        "photo.jpg", WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(40000) + SiblingProperties(900)));
    ImageIO io;
    io.Load(source);
    ASSERT_TRUE(io.metadataRefused.isEmpty()) << io.metadataRefused.toStdString();
    const long long parses = XmpToolkit::Parses();
    for (const char* name : {"first.jpg", "second.jpg"})
        io.Save(source, folder.filePath(name), io.pixels, 0.9f);
    EXPECT_EQ(XmpToolkit::Parses(), parses);
    EXPECT_EQ(ReadTestXmpProperty(folder.filePath("second.jpg"), TestXmpNamespace, "Extra"), "more");
}

// The namespaces of XMP left out never reach the toolkit's table, which is the process's
// for good.
TEST(HostileMetadata, XmpLeftOutAddsNoNamespaceToTheToolkit)
{
    const struct
    {
        const char* name;
        int count;
        const char* tag;
        // The properties past the photo's allowance go alone, their namespaces with them.
        int registered;
    } cases[] = {
        {"too_many_new_for_one_photo", 65, "untaught", XmpNamespaceLedger::MostNewPerPhoto},
        {"too_many_declarations", 2001, "undeclared", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path =
            folder.writeFile("photo.jpg", WithTestXmp(PlainJpeg(), Kept, NamespacePerProperty(c.count, c.tag)));
        ImageIO io;
        io.Load(path);
        EXPECT_FALSE(io.metadataRefused.isEmpty());
        int registered = 0;
        for (int i = 0; i < c.count; ++i)
            registered += XmpToolkit::RegisteredPrefix("http://" + QByteArray(c.tag) + ".example/"
                                                       + QByteArray::number(i) + "/")
                                  .isEmpty()
                              ? 0
                              : 1;
        EXPECT_LE(registered, c.registered);
    }
}

// A TIFF's packet (its XMP tag) is read within the same bounds.
TEST(HostileMetadata, ATiffsPacketIsHeldToTheSameBounds)
{
    const struct
    {
        const char* name;
        QByteArray body;
        const char* refused;
        bool keeps;
    } cases[] = {
        {"sound", Kept, "", true},
        {"declaring_a_namespace_per_property", Kept + NamespacePerProperty(2001, "tiff-declared"),
         "declares namespaces more than", false},
        {"1001_properties", Kept + SiblingProperties(1000), "its XMP property t:p999, which takes", true},
        {"1000_properties", Kept + SiblingProperties(999), "", true},
        {"a_structure_of_200_namespaces", Kept + "<t:S rdf:parseType=\"Resource\">"
                                              + NamespacePerProperty(200, "tiff-structure") + "</t:S>",
         "its XMP property t:S, which brings more than the 64 namespaces new", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTiffOptions options;
        options.xmp = TestXmpPacket(c.body);
        WriteTestTiff(folder.filePath("photo.tif"), options);
        ImageIO io;
        io.Load(folder.filePath("photo.tif"));
        EXPECT_TRUE(io.metadataRefused.contains(QLatin1String(c.refused))) << io.metadataRefused.toStdString();
        EXPECT_EQ(io.metadataRefused.isEmpty(), *c.refused == '\0');
        EXPECT_EQ(io.metadata.Has(TestXmpNamespace, "Kept"), c.keeps);
    }
}

// A photo's packet of as many properties as a packet may hold is saved as TIFF and as JPEG
// and read back whole, though the toolkit writes its simple properties as the attributes of
// one element, among its namespace declarations and its rdf:about.
TEST(HostileMetadata, APacketAtThePropertyBoundReadsBackWholeFromEveryCopy)
{
    const CreatorToolSandbox creatorTool;
    const QByteArray body = Kept + SiblingProperties(XmpBounds::MostSiblings - 1);
    TempFolder folder;
    TestTiffOptions options;
    options.xmp = TestXmpPacket(body);
    WriteTestTiff(folder.filePath("photo.tif"), options);
    const QString jpeg = folder.writeFile("photo.jpg", WithTestXmp(PlainJpeg(), body, QByteArray()));
    const struct
    {
        const char* name;
        QString source;
        const char* target;
    } cases[] = {
        {"tiff_to_tiff", folder.filePath("photo.tif"), "saved.tif"},
        {"tiff_to_jpeg", folder.filePath("photo.tif"), "saved.jpg"},
        {"jpeg_to_tiff", jpeg, "saved.tif"},
        {"jpeg_to_jpeg", jpeg, "saved.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageIO io;
        io.Load(c.source);
        ASSERT_TRUE(io.metadataRefused.isEmpty()) << io.metadataRefused.toStdString();
        const QString target = folder.filePath(c.target);
        io.Save(c.source, target, io.pixels, 0.9f);
        // Twice: the copy of a copy is read back as the copy was.
        for (int round = 0; round < 2; ++round) {
            ImageIO again;
            again.Load(target);
            EXPECT_TRUE(again.metadataRefused.isEmpty()) << again.metadataRefused.toStdString();
            EXPECT_TRUE(again.metadata.Has(TestXmpNamespace, "Kept"));
            EXPECT_TRUE(again.metadata.Has(TestXmpNamespace, "p998"));
            const QString copy = folder.filePath(QStringLiteral("again-") + c.target);
            again.Save(target, copy, again.pixels, 0.9f);
            QFile::remove(target);
            QFile::rename(copy, target);
        }
    }
}

// A TIFF's packet is its XMP tag's, never one found by searching the file: here its pixels
// spell a packet, which the file holds before the tag's.
TEST(HostileMetadata, ATiffsPacketIsItsTagsAndNoOtherInTheFile)
{
    QByteArray spelled = TestXmpPacket("<t:Source>pixels</t:Source>");
    spelled += QByteArray((3 - spelled.size() % 3) % 3, ' ');
    TestTiffOptions options;
    options.width = spelled.size() / 3;
    options.height = 1;
    options.rowsPerStrip = 1;
    for (const char byte : spelled)
        options.samples.push_back(static_cast<unsigned char>(byte));
    options.xmp = TestXmpPacket("<t:Source>tag</t:Source>");
    TempFolder folder;
    WriteTestTiff(folder.filePath("photo.tif"), options);
    const QByteArray file = ReadFileBytes(folder.filePath("photo.tif"));
    ASSERT_LT(file.indexOf(spelled), file.indexOf(options.xmp));
    ImageIO io;
    io.Load(folder.filePath("photo.tif"));
    QByteArray source;
    EXPECT_TRUE(io.metadata.GetText(TestXmpNamespace, "Source", source));
    EXPECT_EQ(source, "tag");
}

// The toolkit is handed bytes read from the descriptor the photo was opened on: a path
// swapped for a pipe meanwhile is never opened again (and never waited on).
TEST(HostileMetadata, IsReadFromTheOpenFileEvenOnceItsPathNamesAPipe)
{
    TempFolder folder;
    const QString path = folder.writeFile("photo.jpg", WithTestXmp(PlainJpeg(), Kept, QByteArray()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    const PhotoXmp read = PhotoXmp::Read(file.handle());
    QByteArray kept;
    EXPECT_TRUE(read.packet.GetText(TestXmpNamespace, "Kept", kept));
    EXPECT_EQ(kept, "yes");
}

} // namespace

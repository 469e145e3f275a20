#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "platform/PhotoXmp.h"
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
        HostileXmp{"extended_nested_50000_levels",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + NestedTestXmpBody(50000)); },
                   "nests more than 128 levels deep", true, false},
        HostileXmp{"extended_with_150000_items",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(150000)); },
                   "elements", true, false},
        HostileXmp{"standard_nested_200_levels",
                   [] { return WithTestXmp(PlainJpeg(), Kept + NestedTestXmpBody(200), QByteArray()); },
                   "nests more than 128 levels deep", false, false},
        HostileXmp{"extended_chunk_missing",
                   [] { return WithTestXmp(PlainJpeg(), Kept, Extra + ManyItemsTestXmpBody(8000), 20000, 1); },
                   "extended XMP metadata is incomplete", true, false},
        HostileXmp{"extended_not_xml",
                   [] {
                       QByteArray photo = WithTestXmp(PlainJpeg(), Kept, Extra);
                       return photo.replace("<t:Extra>", "<t:Extra <");
                   },
                   "extended XMP metadata is not valid XMP", true, false}),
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

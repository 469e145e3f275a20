/*
 * Checks how ImageIO reads and writes XMP metadata, chiefly the orientation and the CreatorTool
 * name. The reading tests build a file in a temporary folder, call ReadMetadata and compare the
 * returned flag, the orientation and the packet with what was put in, while an inotify watch and a
 * byte comparison show that the file was left untouched. The threaded test repeats such reads from
 * a shared pool. The writing tests load a TIFF, save it under another name and read the properties
 * back from the saved file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <vector>
#include <sys/inotify.h>
#include <unistd.h>

#include "imaging/io/ImageIO.h"
#include "support/CaseName.h"
#include "support/CreatorToolSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/WorkerPool.h"

namespace {

// Tells whether anybody closed the file after opening it for writing while it watched.
class WriteWatch
{
public:
    // Non-blocking, so that a read with no event queued fails at once instead of hanging the test.
    explicit WriteWatch(const QString& path) : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(descriptor_, QFile::encodeName(path).constData(), IN_CLOSE_WRITE | IN_MODIFY);
    }
    ~WriteWatch() { ::close(descriptor_); }
    bool SawWriteAccess() const
    {
        // Reading takes the events off the queue, so a second call reports only what happened
        // since the first.
        char events[4096];
        return ::read(descriptor_, events, sizeof events) > 0;
    }

private:
    int descriptor_;
};

QByteArray PacketFile(const char* orientation)
{
    return QByteArray("some text before the packet\n<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                      "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"")
           + orientation + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>\nand after it\n";
}

struct ReadCase
{
    const char* name;
    QString fileName;
    QByteArray (*contents)(const TempFolder&);
    bool result;
    // Expected even when result is false: a failed read still sets the orientation, to 1.
    int orientation;
};

// The program names itself for the files it touches; the engine stamps what it was told.
class MetadataReading : public ::testing::TestWithParam<ReadCase>
{
protected:
    CreatorToolSandbox creatorTool{QStringLiteral("Brume Ombrel")};
};

TEST_P(MetadataReading, FindsTheOrientationWithoutEverWritingToThePhoto)
{
    const ReadCase& c = GetParam();
    TempFolder folder;
    const QString path = folder.writeFile(c.fileName, c.contents(folder));
    const QByteArray before = ReadFileBytes(path);
    // Starts only after the test has written the file itself, so that write is not counted. It
    // also catches a rewrite that puts the same bytes back, which the byte comparison below cannot
    // see.
    WriteWatch watch(path);

    XmpPacket packet;
    // No case expects -1, so a call that never sets the orientation fails the check.
    int orientation = -1;
    EXPECT_EQ(ImageIO::ReadMetadata(path, packet, orientation), c.result);
    EXPECT_EQ(orientation, c.orientation);
    if (c.result) {
        QByteArray tool;
        EXPECT_TRUE(packet.GetText(XmpPacket::BasicNamespace, "CreatorTool", tool));
        EXPECT_EQ(tool, "Brume Ombrel");
    }
    EXPECT_FALSE(watch.SawWriteAccess());
    EXPECT_EQ(ReadFileBytes(path), before);
}

QByteArray PlainJpeg(const TempFolder& folder)
{
    WriteTestJpeg(folder.filePath("made.jpg"), TestJpegOptions{});
    return ReadFileBytes(folder.filePath("made.jpg"));
}

QByteArray TurnedJpeg(const TempFolder& folder)
{
    WriteTestJpeg(folder.filePath("made.jpg"), TestJpegOptions{});
    // The tag is added to the finished JPEG, so this file differs from PlainJpeg's only by what
    // this call changes.
    WriteTestOrientation(folder.filePath("made.jpg"), 6);
    return ReadFileBytes(folder.filePath("made.jpg"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MetadataReading,
    ::testing::Values(ReadCase{"jpeg_without_xmp", "plain.jpg", PlainJpeg, true, 1},
                      ReadCase{"jpeg_turned", "turned.jpg", TurnedJpeg, true, 6},
                      ReadCase{"scanned_packet", "notes.txt", [](const TempFolder&) { return PacketFile("5"); }, true,
                               5},
                      ReadCase{"orientation_not_an_integer", "notes.txt",
                               [](const TempFolder&) { return PacketFile("sideways"); }, false, 1}), CaseName());

// TEST derives from the plain gtest base, not from the fixture of the same name, so no
// CreatorToolSandbox is in force here.
TEST(MetadataReading, AMissingFileLeavesThePacketAlone)
{
    TempFolder folder;
    XmpPacket packet;
    // A value put in beforehand shows whether the failed read clears or overwrites the caller's
    // packet.
    packet.SetInt(XmpPacket::TiffNamespace, "Orientation", 3);
    int orientation = -1;
    EXPECT_FALSE(ImageIO::ReadMetadata(folder.filePath("missing.jpg"), packet, orientation));
    EXPECT_EQ(orientation, 1);
    int kept = 0;
    EXPECT_TRUE(packet.GetInt(XmpPacket::TiffNamespace, "Orientation", kept));
    EXPECT_EQ(kept, 3);
    EXPECT_FALSE(packet.Has(XmpPacket::BasicNamespace, "CreatorTool"));
}

// Textures read their orientation on pool threads while photos load on the GUI thread.
TEST(MetadataReading, ManyThreadsAtOnceEachGetTheirOwnFilesOrientation)
{
    TempFolder folder;
    // Holds the photo indices 0 to 23, not orientations; only its size is used, as the number of
    // reads.
    std::vector<int> orientations;
    for (int i = 0; i < 24; ++i) {
        const QString path = folder.filePath(QString("photo%1.jpg").arg(i));
        WriteTestJpeg(path, TestJpegOptions{});
        // Photo 0 gets 1, photo 7 gets 8 and photo 8 gets 1 again, so 24 photos cover each
        // orientation three times.
        WriteTestOrientation(path, 1 + i % 8);
        orientations.push_back(i);
    }
    // char rather than bool: vector<bool> packs its elements into shared bits, and threads setting
    // neighbouring ones would race.
    std::vector<char> readItsOwn(orientations.size(), false);
    WorkerPool::Shared().Run(static_cast<int>(orientations.size()), [&folder, &readItsOwn](int i) {
        XmpPacket packet;
        int orientation = 0;
        readItsOwn[static_cast<std::size_t>(i)] =
            ImageIO::ReadMetadata(folder.filePath(QString("photo%1.jpg").arg(i)), packet, orientation)
            && orientation == 1 + i % 8;
    });
    for (const char ok : readItsOwn)
        EXPECT_TRUE(ok);
}

// A saved TIFF's packet carries the object's orientation and the program's name.
TEST(MetadataWriting, StampsTheObjectsOrientationIntoASavedTiff)
{
    TempFolder folder;
    const QString source = folder.filePath("photo.tif");
    WriteTestTiff(source, TestTiffOptions{});
    ImageIO io;
    io.Load(source);
    // Changed after loading, so the 7 found in the saved file must come from the object and not
    // from the source.
    io.orientation = 7;
    const QString saved = folder.filePath("saved.tif");
    {
        const CreatorToolSandbox creatorTool(QStringLiteral("Brume Ombrel"));
        io.Save(source, saved, io.pixels, 0.9f);
    }
    EXPECT_EQ(ReadTestXmpProperty(saved, XmpPacket::TiffNamespace, "Orientation"), "7");
    EXPECT_EQ(ReadTestXmpProperty(saved, XmpPacket::BasicNamespace, "CreatorTool"), "Brume Ombrel");
}

// Before the program has named itself (tools, tests) a file keeps the tool it names.
TEST(MetadataWriting, WithoutAProgramNameTheCreatorToolStaysAsItWas)
{
    TempFolder folder;
    const QString source = folder.filePath("photo.tif");
    TestTiffOptions options;
    options.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                  "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreatorTool='Camera 2'/>"
                  "</rdf:RDF></x:xmpmeta>";
    WriteTestTiff(source, options);
    ImageIO io;
    io.Load(source);
    const QString saved = folder.filePath("saved.tif");
    // No sandbox names the program here, so the saved name has to come from the source's own
    // packet.
    io.Save(source, saved, io.pixels, 0.9f);
    EXPECT_EQ(ReadTestXmpProperty(saved, XmpPacket::BasicNamespace, "CreatorTool"), "Camera 2");
}

} // namespace

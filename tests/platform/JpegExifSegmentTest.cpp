#include "platform/JpegExifSegment.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

QByteArray Segment(char marker, const QByteArray& payload)
{
    const int length = payload.size() + 2;
    return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xFF) + payload;
}

const QByteArray Xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 40);

// A small JPEG without Exif, its segments after the start of the image taken apart:
// the JFIF header, and the rest up to the end of the file.
struct Jpeg
{
    QByteArray jfif;
    QByteArray rest;
};

Jpeg PlainJpeg()
{
    TempFolder folder;
    const QString path = folder.filePath("plain.jpg");
    WriteTestJpeg(path, TestJpegOptions{});
    const QByteArray bytes = ReadFileBytes(path);
    const int jfifLength = 2 + ((uchar(bytes[4]) << 8) | uchar(bytes[5]));
    return {bytes.mid(2, jfifLength), bytes.mid(2 + jfifLength)};
}

const QByteArray Start("\xFF\xD8", 2);

struct ExifSegmentCase
{
    const char* name;
    // The file's bytes around the Exif segment given (none when it is empty).
    QByteArray (*file)(const Jpeg& jpeg, const QByteArray& exifSegment);
    bool hasExif;
};

class JpegExifSegment : public ::testing::TestWithParam<ExifSegmentCase>
{
};

// Found after the JFIF header, or after the XMP behind fill bytes; replaced where it was,
// or put after the JFIF header when there was none, and every other byte stays.
TEST_P(JpegExifSegment, IsFoundAndReplacedWhereItLies)
{
    const ExifSegmentCase& c = GetParam();
    const Jpeg jpeg = PlainJpeg();
    const QByteArray a = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*", 4) + QByteArray(40, 'a');
    const QByteArray b = QByteArray("Exif\0\0", 6) + QByteArray("II*\0", 4) + QByteArray(300, 'b');
    TempFolder folder;
    const QString path = folder.writeFile("photo.jpg", c.file(jpeg, c.hasExif ? Segment('\xE1', a) : QByteArray()));

    EXPECT_EQ(ReadJpegExifBlock(path), c.hasExif ? a : QByteArray());
    ASSERT_TRUE(ReplaceJpegExifBlock(path, b));
    EXPECT_EQ(ReadJpegExifBlock(path), b);
    EXPECT_EQ(ReadFileBytes(path), c.file(jpeg, Segment('\xE1', b)));
}

QByteArray AfterTheJfifHeader(const Jpeg& j, const QByteArray& exif)
{
    return Start + j.jfif + exif + j.rest;
}

QByteArray AfterTheXmp(const Jpeg& j, const QByteArray& exif)
{
    return Start + j.jfif + Segment('\xE1', Xmp) + "\xFF\xFF" + exif + j.rest;
}

INSTANTIATE_TEST_SUITE_P(Layouts, JpegExifSegment,
                         ::testing::Values(ExifSegmentCase{"after_the_jfif_header", AfterTheJfifHeader, true},
                                           ExifSegmentCase{"after_the_xmp_and_fill_bytes", AfterTheXmp, true},
                                           ExifSegmentCase{"none", AfterTheJfifHeader, false}),
                         CaseName());

// Nothing is read from a file that is no sound JPEG, and nothing written to it.
TEST(JpegExifSegmentRefusal, LeavesFilesItCannotReadAlone)
{
    const Jpeg jpeg = PlainJpeg();
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("II*\0", 4) + QByteArray(20, 'e');
    const QByteArray tooLong = exif + QByteArray(0xFFFF - 2 - exif.size() + 1, 'x');
    const struct
    {
        const char* name;
        QByteArray bytes;
        QByteArray block;
        bool readable;
    } cases[] = {
        {"no JPEG", "GIF89a" + QByteArray(100, '\0'), exif, false},
        {"a segment longer than the file", Start + jpeg.jfif + "\xFF\xE1\xFF\xF0" + exif, exif, false},
        {"a marker without its 0xFF", Start + jpeg.jfif + QByteArray("\x00\xE1\x00\x10", 4) + jpeg.rest, exif, false},
        {"a block too long for a segment", AfterTheJfifHeader(jpeg, Segment('\xE1', exif)), tooLong, true},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile("photo.jpg", c.bytes);
        EXPECT_EQ(ReadJpegExifBlock(path), c.readable ? exif : QByteArray());
        EXPECT_FALSE(ReplaceJpegExifBlock(path, c.block));
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
    EXPECT_TRUE(ReadJpegExifBlock(folder.filePath("missing.jpg")).isEmpty());
}

} // namespace

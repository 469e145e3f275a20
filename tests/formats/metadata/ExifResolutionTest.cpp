/*
 * Checks how an image's resolution in dots per inch is read, at two levels. A parameterised suite
 * hands raw Exif blocks straight to the reader, while a second test writes whole JPEGs to disk and
 * asks the decoder opened on them. The first expects failure to leave its outputs alone; the
 * second expects a default of 72 instead.
 */
#include <gtest/gtest.h>

#include "formats/metadata/ExifResolution.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/photo/OpenImageDecoder.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

struct ExifCase
{
    const char* name;
    QByteArray block;
    bool found;
    // Expected dots per inch; where found is false, the -1.0 the test starts from, as a failed
    // read must not write either output.
    double x;
    double y;
};

class ExifResolution : public ::testing::TestWithParam<ExifCase>
{
};

TEST_P(ExifResolution, ReadsDotsPerInchOrNothing)
{
    const ExifCase& c = GetParam();
    // An impossible resolution, so a value written before a failure shows up.
    double x = -1.0;
    double y = -1.0;
    EXPECT_EQ(ReadExifResolution(reinterpret_cast<const unsigned char*>(c.block.constData()),
                                 static_cast<size_t>(c.block.size()), x, y),
              c.found);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
}

QByteArray WithZeroDenominator()
{
    QByteArray block = TestExifBlock(300, 300, 2, false);
    // The block ends in four 4-byte numbers: X numerator and denominator, then Y's. Little-endian
    // order puts the low byte first, at size - 12, and clearing it gives zero only while the
    // denominator is below 256.
    block[block.size() - 12] = 0; // the X denominator's low byte
    return block;
}

// Unit 3 counts per centimetre, so 100 and 50 become 100 * 2.54 = 254 and 50 * 2.54 = 127.
// Chopping 4 bytes loses just the Y denominator, yet X must stay unset too: both are read or
// neither.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ExifResolution,
    ::testing::Values(ExifCase{"little_endian_inches", TestExifBlock(300, 240, 2, false), true, 300.0, 240.0},
                      ExifCase{"big_endian_centimetres", TestExifBlock(100, 50, 3, true), true, 254.0, 127.0},
                      ExifCase{"no_unit_means_inches", TestExifBlock(72, 72, 0, true), true, 72.0, 72.0},
                      ExifCase{"cut_short", TestExifBlock(300, 300, 2, false).left(30), false, -1.0, -1.0},
                      ExifCase{"rationals_cut_off", TestExifBlock(300, 300, 2, false).chopped(4), false, -1.0, -1.0},
                      ExifCase{"zero_denominator", WithZeroDenominator(), false, -1.0, -1.0},
                      ExifCase{"not_exif", QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 40), false, -1.0,
                               -1.0},
                      ExifCase{"empty", QByteArray(), false, -1.0, -1.0}),
    CaseName());

TEST(JpegResolution, ComesFromTheJfifHeaderElseFromExifElseSeventyTwo)
{
    TempFolder folder;
    struct
    {
        bool jfif;
        QByteArray exif;
        // One value serves both axes, so each block here has equal X and Y.
        double expected;
    } const cases[] = {
        {false, TestExifBlock(350, 350, 2, false), 350.0}, // a camera photo
        {true, QByteArray(), 72.0},                        // JFIF giving only the aspect ratio
        {false, QByteArray(), 72.0},                       // nothing at all
    };
    for (const auto& c : cases) {
        TestJpegOptions options;
        options.jfifHeader = c.jfif;
        options.exif = c.exif;
        // Every case rewrites the same file; the decoder is declared inside the loop, so it is
        // gone before the next write.
        const QString path = folder.filePath("photo.jpg");
        WriteTestJpeg(path, options);
        auto decoder = OpenImageDecoder(path);
        EXPECT_DOUBLE_EQ(decoder->ResolutionX(), c.expected);
        EXPECT_DOUBLE_EQ(decoder->ResolutionY(), c.expected);
    }
}

} // namespace

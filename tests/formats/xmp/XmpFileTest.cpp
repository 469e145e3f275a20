/*
 * Checks, on a JPEG and a TIFF written to a temporary folder, that an orientation put through one
 * XmpFile is read back through another. The stages run in order, read, update, read again, and
 * share only the file at the path. A missing file must fail both to open and to close.
 */
#include <gtest/gtest.h>

#include "formats/xmp/XmpFile.h"
#include "formats/xmp/XmpPacket.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

const char* const TiffNamespace = XmpPacket::TiffNamespace;

struct Container
{
    const char* name;
    const char* fileName;
    // A plain function pointer, so the lambdas given for it below can capture nothing.
    void (*write)(const QString&);
};

class XmpFileInImages : public ::testing::TestWithParam<Container>
{
};

TEST_P(XmpFileInImages, PutsAPacketThatReadsBackAndFailsOnAMissingFile)
{
    TempFolder folder;
    const QString path = folder.filePath(GetParam().fileName);
    GetParam().write(path);

    {
        XmpFile file;
        ASSERT_TRUE(file.Open(path, XmpFile::ForReading));
        XmpPacket packet;
        packet.SetInt(TiffNamespace, "Orientation", 9);
        // The handlers turn native tags into XMP, so even a fresh file yields a packet,
        // and it replaces what the object held.
        EXPECT_TRUE(file.GetXmp(packet));
        EXPECT_FALSE(packet.Has(TiffNamespace, "Orientation"));
        EXPECT_TRUE(file.Close());
    }
    {
        // The block above has ended, so the reading object is gone before the same path is opened
        // for update.
        XmpFile file;
        ASSERT_TRUE(file.Open(path, XmpFile::ForUpdate | XmpFile::UseSmartHandler));
        XmpPacket packet;
        packet.SetInt(TiffNamespace, "Orientation", 6);
        ASSERT_TRUE(file.CanPutXmp(packet));
        ASSERT_TRUE(file.PutXmp(packet));
        EXPECT_TRUE(file.Close());
    }
    XmpFile file;
    ASSERT_TRUE(file.Open(path, XmpFile::ForReading));
    // Starts empty, so the 6 checked below can only have come from the file.
    XmpPacket read;
    EXPECT_TRUE(file.GetXmp(read));
    int value = 0;
    EXPECT_TRUE(read.GetInt(TiffNamespace, "Orientation", value));
    EXPECT_EQ(value, 6);

    XmpFile missing;
    EXPECT_FALSE(missing.Open(folder.filePath("missing.jpg"), XmpFile::ForReading));
    // Close reports failure too when Open did not succeed.
    EXPECT_FALSE(missing.Close());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, XmpFileInImages,
    ::testing::Values(Container{"jpeg", "photo.jpg", [](const QString& p) { WriteTestJpeg(p, TestJpegOptions{}); }},
                      Container{"tiff", "photo.tif", [](const QString& p) { WriteTestTiff(p, TestTiffOptions{}); }}),
    CaseName());

} // namespace

/*
 * Checks that a photo read in advance matches one loaded directly: same bounds, pixels and file
 * name, or the same error message. Each test starts a read for a path and then takes it; the
 * result is an empty pointer when another path is asked for or the file was replaced or missing.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "imaging/ImageIOException.h"
#include "output/PhotoReadAhead.h"
#include "support/BufferPixelBytes.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

class PhotoReadAheadTest : public ::testing::Test
{
protected:
    QString WritePhoto(const QString& name, int width)
    {
        TestJpegOptions options;
        options.width = width;
        const QString path = folder.filePath(name);
        WriteTestJpeg(path, options);
        return path;
    }

    // Declared before readAhead and so destroyed after it: the folder outlives the reader of its
    // files.
    TempFolder folder;
    PhotoReadAhead readAhead;
};

TEST_F(PhotoReadAheadTest, HandsOverThePhotoAsAReadOfItsOwnWouldGiveIt)
{
    const QString path = WritePhoto("photo.jpg", 40);
    ImageIO direct;
    direct.Load(path);

    readAhead.Start(path);
    const boost::shared_ptr<ImageIO> read = readAhead.Take(path);

    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels->bounds, direct.pixels->bounds);
    EXPECT_EQ(PixelBytes(*read->pixels), PixelBytes(*direct.pixels));
    EXPECT_EQ(read->fileName, direct.fileName);
    EXPECT_FALSE(readAhead.Take(path)) << "a read is handed over once";
}

TEST_F(PhotoReadAheadTest, HandsOverNothingForAnotherOrAChangedFile)
{
    const struct {
        const char* name;
        bool replaceAfterStart;
        bool askForAnother;
    } cases[] = {
        {"another photo asked for", false, true},
        {"the photo replaced meanwhile", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WritePhoto("photo.jpg", 40);
        const QString other = WritePhoto("other.jpg", 24);
        // Both cases share one readAhead, so the second start follows a take that handed over
        // nothing.
        readAhead.Start(path);
        if (c.replaceAfterStart) {
            // As a save does it: a complete new file renamed over the old one.
            const QString written = WritePhoto("written.jpg", 24);
            // QFile::rename does not overwrite an existing file, so the old photo has to go first.
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(written, path));
        }
        EXPECT_FALSE(readAhead.Take(c.askForAnother ? other : path));
    }
}

TEST_F(PhotoReadAheadTest, AFailedReadFailsAsItsOwnReadWould)
{
    const QString path = folder.filePath("broken.jpg");
    WriteNotAPhoto(path);
    QString expected;
    try {
        ImageIO().Load(path);
    } catch (const ImageIOException& e) {
        expected = e.Message();
    }
    // The message stays empty if the direct load did not throw, which would leave nothing to
    // compare with.
    ASSERT_FALSE(expected.isEmpty());

    // Start stands outside the try block: the failure has to come out of Take.
    readAhead.Start(path);
    try {
        readAhead.Take(path);
        ADD_FAILURE() << "the read's failure was swallowed";
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.Message(), expected);
    }
}

TEST_F(PhotoReadAheadTest, AMissingFileIsLeftToTheCaller)
{
    const QString path = folder.filePath("missing.jpg");
    readAhead.Start(path);
    // Unlike the broken file, a missing one gives an empty pointer and no exception.
    EXPECT_FALSE(readAhead.Take(path));
}

} // namespace

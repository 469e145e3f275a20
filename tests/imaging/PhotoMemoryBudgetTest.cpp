#include <gtest/gtest.h>

#include <QDir>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "imaging/ImageIOException.h"
#include "imaging/PhotoMemoryBudget.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// A machine that can spare little, so that a small photo stands for a huge one.
std::uint64_t availableForTest = 0;
std::uint64_t AvailableForTest()
{
    return availableForTest;
}

class PhotoMemoryBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override { PhotoMemoryBudget::SetAvailableMemoryQuery(&AvailableForTest); }
    void TearDown() override { PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr); }
    TempFolder folder;
};

// A 2000 x 1000 photo is 6 MB of pixels and takes 24 MB with the render's and preview's
// copies; progressive, the decoder holds 6 MB of coefficients besides (colour sampled at
// half size). On a machine that spares 27 MB (three quarters of 36) the baseline photo
// opens and the progressive one is refused before any pixel is decoded.
TEST_F(PhotoMemoryBudgetTest, RefusesAPhotoBeyondTheShareOfAvailableMemoryWithItsSizeAndNeed)
{
    const struct
    {
        const char* name;
        bool progressive;
        std::uint64_t available;
        bool opens;
    } cases[] = {
        {"baseline, plenty", false, 1'000'000'000, true}, {"progressive, plenty", true, 1'000'000'000, true},
        {"baseline, 36 MB", false, 36'000'000, true},      {"progressive, 36 MB", true, 36'000'000, false},
        {"baseline, 20 MB", false, 20'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestJpegOptions options;
        options.width = 2000;
        options.height = 1000;
        options.quality = 50;
        options.progressive = c.progressive;
        const QString path = folder.filePath(c.progressive ? "progressive.jpg" : "baseline.jpg");
        WriteTestJpeg(path, options);
        availableForTest = c.available;
        ImageIO photo;
        try {
            photo.Load(path);
            EXPECT_TRUE(c.opens);
            ASSERT_TRUE(photo.pixels);
            EXPECT_EQ(photo.pixels->bounds, IntRect(0, 0, 2000, 1000));
        } catch (const ImageIOException& refused) {
            EXPECT_FALSE(c.opens) << refused.Message().toStdString();
            EXPECT_TRUE(refused.Message().contains("2000 x 1000 pixels")) << refused.Message().toStdString();
            EXPECT_TRUE(refused.Message().contains(c.progressive ? "about 30 MB" : "about 24 MB"))
                << refused.Message().toStdString();
        }
    }
}

// A photo refused in a batch is one line of its report, and the photos after it still open.
TEST_F(PhotoMemoryBudgetTest, TheRefusalLeavesTheNextSmallerPhotoAlone)
{
    TestJpegOptions large;
    large.width = 2000;
    large.height = 1000;
    WriteTestJpeg(folder.filePath("large.jpg"), large);
    WriteTestJpeg(folder.filePath("small.jpg"), TestJpegOptions());
    availableForTest = 20'000'000;
    std::atomic<bool> cancel{false};
    EXPECT_THROW(ImageIO::Read(folder.filePath("large.jpg"), cancel), ImageIOException);
    EXPECT_TRUE(ImageIO::Read(folder.filePath("small.jpg"), cancel)->pixels);
}

} // namespace

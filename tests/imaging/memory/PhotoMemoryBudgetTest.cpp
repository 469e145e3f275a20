#include <gtest/gtest.h>

#include <QDir>
#include <limits>
#include <utility>
#include <vector>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/memory/PhotoMemoryBudget.h"
#include "imaging/memory/PhotoMemoryBudgetInternal.h"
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
// copies; progressive, or sent in a scan per component, the decoder holds 6 MB of
// coefficients besides (colour sampled at half size). On a machine that spares 27 MB
// (three quarters of 36) the baseline photo opens and the others are refused before any
// pixel is decoded.
TEST_F(PhotoMemoryBudgetTest, RefusesAPhotoBeyondTheShareOfAvailableMemoryWithItsSizeAndNeed)
{
    enum Coding { Baseline, Progressive, ScanPerComponent };
    const struct
    {
        const char* name;
        Coding coding;
        std::uint64_t available;
        bool opens;
    } cases[] = {
        {"baseline, plenty", Baseline, 1'000'000'000, true},
        {"progressive, plenty", Progressive, 1'000'000'000, true},
        {"scan per component, plenty", ScanPerComponent, 1'000'000'000, true},
        {"baseline, 36 MB", Baseline, 36'000'000, true},
        {"progressive, 36 MB", Progressive, 36'000'000, false},
        {"scan per component, 36 MB", ScanPerComponent, 36'000'000, false},
        {"baseline, 20 MB", Baseline, 20'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestJpegOptions options;
        options.width = 2000;
        options.height = 1000;
        options.quality = 50;
        options.progressive = c.coding == Progressive;
        options.scanPerComponent = c.coding == ScanPerComponent;
        const QString path = folder.filePath(QStringLiteral("photo%1.jpg").arg(int(c.coding)));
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
            EXPECT_TRUE(refused.Message().contains(c.coding == Baseline ? "about 24 MB" : "about 30 MB"))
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

// A group's limit counts against its use less the page cache it can drop, and a limit set
// on a group above the process's own holds too: a batch that has read its photos into the
// cache is not refused everything, and a container's slice limit is not missed.
TEST(PhotoMemoryBudgetGroups, TheLeastLimitLessUseUpTheGroupsLeavingDroppableCache)
{
    constexpr std::uint64_t MB = 1'000'000;
    const struct
    {
        const char* name;
        QByteArray processGroups;
        std::vector<std::pair<const char*, QByteArray>> files;
        std::uint64_t available;
    } cases[] = {
        {"no_limit", "0::/user.slice/app.scope\n", {{"user.slice/app.scope/memory.max", "max\n"}},
         std::numeric_limits<std::uint64_t>::max()},
        {"own_group_with_cache",
         "0::/app.scope\n",
         {{"app.scope/memory.max", "2000000000\n"},
          {"app.scope/memory.current", "1900000000\n"},
          {"app.scope/memory.stat", "anon 400000000\nfile 1500000000\ninactive_file 1200000000\n"}},
         1300 * MB},
        {"limit_on_the_slice_above",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"},
          {"user.slice/memory.max", "1000000000\n"},
          {"user.slice/memory.current", "600000000\n"}},
         400 * MB},
        {"version_1_controller",
         "5:cpuset:/\n4:memory:/docker/abc\n",
         {{"memory/docker/abc/memory.limit_in_bytes", "3000000000\n"},
          {"memory/docker/abc/memory.usage_in_bytes", "2500000000\n"},
          {"memory/docker/abc/memory.stat", "cache 100\ntotal_inactive_file 500000000\n"}},
         1000 * MB},
        {"use_over_the_limit", "0::/a\n", {{"a/memory.max", "100\n"}, {"a/memory.current", "200\n"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        for (const auto& file : c.files)
            root.writeFile(file.first, file.second);
        EXPECT_EQ(PhotoMemoryBudgetInternal::GroupAvailable(c.processGroups, root.path()), c.available);
    }
}

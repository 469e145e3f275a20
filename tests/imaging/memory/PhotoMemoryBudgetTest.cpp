#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/resource.h>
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

// The process's own limits count what it has mapped already against them: under `ulimit -v`
// a program that maps 900 MB of libraries, stacks and arenas has 600 MB of a 1.5 GB limit
// left, however much memory the machine has free.
TEST(PhotoMemoryBudgetLimits, EachLimitLessWhatTheProcessHasMappedOfItsKind)
{
    constexpr std::uint64_t MB = 1'000'000;
    constexpr std::uint64_t None = std::numeric_limits<std::uint64_t>::max();
    const QByteArray status = "Name:\tombrel\nVmPeak:\t 1200000 kB\nVmSize:\t  900000 kB\nVmLck:\t       0 kB\n"
                              "VmHWM:\t  200000 kB\nVmData:\t  300000 kB\nVmStk:\t     132 kB\n";
    const struct
    {
        const char* name;
        PhotoMemoryBudgetInternal::ProcessLimits limits;
        QByteArray status;
        std::uint64_t available;
    } cases[] = {
        {"no limit", {None, None}, status, None},
        {"address space", {1500 * MB, None}, status, 1500 * MB - 900'000 * 1024},
        {"data", {None, 500 * MB}, status, 500 * MB - 300'000 * 1024},
        {"both, the address space the lesser", {1000 * MB, 800 * MB}, status, 1000 * MB - 900'000 * 1024},
        {"mapped beyond the limit", {800 * MB, None}, status, 0},
        {"nothing mapped told", {1500 * MB, 500 * MB}, "Name:\tombrel\n", 500 * MB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhotoMemoryBudgetInternal::LimitAvailable(c.limits, c.status), c.available);
    }
}

namespace {

// Lowers this process's address-space limit to 200 MB above what it has mapped and answers
// 0 when the judge then spares no more than those 200 MB and refuses a photo needing 400 MB;
// says on standard error what it found.
int JudgedUnderAnAddressSpaceLimit()
{
    QFile status(QStringLiteral("/proc/self/status"));
    std::uint64_t mapped = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                mapped = line.mid(7).simplified().split(' ').value(0).toULongLong() * 1024;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = mapped + 200'000'000;
    if (mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "no limit could be set above the %llu bytes mapped\n",
                     static_cast<unsigned long long>(mapped));
        return 2;
    }
    const std::uint64_t available = PhotoMemoryBudget::AvailableMemory();
    const QString refusal = PhotoMemoryBudget::Refusal(6000, 4000, 400'000'000);
    std::fprintf(stderr, "available %llu bytes; %s\n", static_cast<unsigned long long>(available),
                 refusal.isEmpty() ? "not refused" : qUtf8Printable(refusal));
    return available <= 200'000'000 && !refusal.isEmpty() ? 0 : 1;
}

} // namespace

// The judge asks the process's real limit, in a child that lowers its own: a photo that
// would fit the machine's free memory but not the limit is refused.
TEST(PhotoMemoryBudgetLimitsDeathTest, AnAddressSpaceLimitRefusesWhatItCannotMap)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(JudgedUnderAnAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
}

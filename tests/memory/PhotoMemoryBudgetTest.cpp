#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "memory/JpegWorkingMemory.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "memory/KeptMemory.h"
#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryLedger.h"
#include "memory/MemoryNeed.h"
#include "memory/PhotoWorkNeed.h"
#include "memory/PhotoMemoryBudgetInternal.h"
#include "memory/PixelMemoryPool.h"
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

// A 2000 x 1000 photo is 6 MB of pixels; progressive, or sent in a scan per component,
// the decoder holds 6 MB of coefficients besides (colour sampled at half size), which the
// batch holds while the first rows render. Where the machine has room for the baseline
// photo's work and no more, it opens and the others are refused before any pixel is
// decoded, each naming its size and a need larger than the baseline photo's.
TEST_F(PhotoMemoryBudgetTest, RefusesAPhotoBeyondTheAvailableMemoryWithItsSizeAndNeed)
{
    enum Coding { Baseline, Progressive, ScanPerComponent };
    const std::uint64_t baselineNeed = PhotoWorkNeed::UntoldWork({2000, 1000, 1, 0}).resident;
    const struct
    {
        const char* name;
        Coding coding;
        std::uint64_t available;
        bool opens;
    } cases[] = {
        {"baseline, plenty", Baseline, 10 * baselineNeed, true},
        {"progressive, plenty", Progressive, 10 * baselineNeed, true},
        {"scan per component, plenty", ScanPerComponent, 10 * baselineNeed, true},
        {"baseline, its need", Baseline, baselineNeed, true},
        {"progressive, the baseline's need", Progressive, baselineNeed, false},
        {"scan per component, the baseline's need", ScanPerComponent, baselineNeed, false},
        {"baseline, less than its need", Baseline, baselineNeed - 1'000'000, false},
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
            const QString named = PhotoMemoryBudget::MemoryText(c.coding == Baseline ? baselineNeed
                                                                                     : baselineNeed + 6'000'000);
            EXPECT_TRUE(refused.Message().contains("about " + named)) << refused.Message().toStdString();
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
    const TestJpegOptions small;
    availableForTest = PhotoWorkNeed::UntoldWork({small.width, small.height, 1, 0}).resident;
    std::atomic<bool> cancel{false};
    EXPECT_THROW(ImageIO::Read(folder.filePath("large.jpg"), cancel), ImageIOException);
    EXPECT_TRUE(ImageIO::Read(folder.filePath("small.jpg"), cancel)->pixels);
}

// A machine whose memory is what the decoder and the pixel pool keep for reuse besides
// availableForTest: what they keep counts against a limit as memory in use does.
std::uint64_t AvailableBesideWhatIsKept()
{
    const std::uint64_t kept = JpegWorkingMemory::CachedBytes() + PixelMemoryPool::CachedBytes();
    return availableForTest - std::min(availableForTest, kept);
}

// In a batch the decoder keeps a progressive photo's coefficients and the pixel pool its
// pictures for the next photo. Before a photo is refused they give way and it is judged
// again: a photo that fits once they have is read, where it was refused beside the blocks
// an earlier photo left.
TEST_F(PhotoMemoryBudgetTest, WhatIsKeptForReuseGivesWayBeforeARefusal)
{
    const JpegWorkingMemory::Session decoderMemory;
    const PixelMemoryPool::Session pixelMemory;
    TestJpegOptions earlier;
    earlier.width = 2000;
    earlier.height = 1000;
    earlier.progressive = true;
    WriteTestJpeg(folder.filePath("earlier.jpg"), earlier);
    WriteTestJpeg(folder.filePath("next.jpg"), TestJpegOptions());
    availableForTest = 1'000'000'000;
    {
        ImageIO photo;
        photo.Load(folder.filePath("earlier.jpg"));
    }
    const std::uint64_t kept = JpegWorkingMemory::CachedBytes() + PixelMemoryPool::CachedBytes();
    ASSERT_GT(JpegWorkingMemory::CachedBytes(), 0u) << "the coefficients' blocks are not kept";
    ASSERT_GT(PixelMemoryPool::CachedBytes(), 0u) << "the picture's block is not kept";

    const TestJpegOptions next;
    const std::uint64_t needed =
        PhotoWorkNeed::UntoldWork({next.width, next.height, 1, 0}).resident;
    availableForTest = needed + kept / 2;
    PhotoMemoryBudget::SetAvailableMemoryQuery(&AvailableBesideWhatIsKept);
    ImageIO photo;
    try {
        photo.Load(folder.filePath("next.jpg"));
    } catch (const ImageIOException& refused) {
        ADD_FAILURE() << "refused beside " << kept << " bytes kept: " << refused.Message().toStdString();
    }
    EXPECT_EQ(JpegWorkingMemory::CachedBytes(), 0u);
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 0u);
}

namespace {

// A keeper of kept bytes that counts how often it was asked to give them back, and a room
// that grows by them once it has: the machine as a weighing and a save find it.
struct CountingKeeper
{
    static constexpr std::uint64_t Room = 300'000'000;
    static constexpr std::uint64_t Kept = 100'000'000;
    static int& GiveBacks()
    {
        static int count = 0;
        return count;
    }
    static bool& Keeps()
    {
        static bool keeps = true;
        return keeps;
    }
    static PhotoMemoryBudget::Room RoomNow()
    {
        const std::uint64_t bytes = Room + (Keeps() ? 0u : Kept);
        return {{bytes, PhotoMemoryBudget::Limit::AddressSpace}, {bytes, PhotoMemoryBudget::Limit::ControlGroup}};
    }
    CountingKeeper()
    {
        GiveBacks() = 0;
        Keeps() = true;
        PhotoMemoryBudget::SetRoomQuery(&RoomNow);
    }
    ~CountingKeeper() { PhotoMemoryBudget::SetRoomQuery(nullptr); }
    CountingKeeper(const CountingKeeper&) = delete;
    CountingKeeper& operator=(const CountingKeeper&) = delete;

    const KeptMemory::Registration registration{[] {
                                                    ++GiveBacks();
                                                    Keeps() = false;
                                                },
                                                [] { return Keeps() ? MemoryNeed{Kept, Kept} : MemoryNeed{}; }};
};

} // namespace

// Weighing whether a save would fit is a question asked while the user looks at a photo:
// what is kept for reuse counts as room, since it gives way to the save itself, and stays
// kept. Each weighing had the preview's reduced levels and the pipeline's textures given
// back, to be built again, once for every setting the user tried. The read a save makes
// still has them give way.
TEST(PhotoMemoryBudgetWeighing, WhatIsKeptCountsAsRoomAndStaysKept)
{
    constexpr std::uint64_t Room = CountingKeeper::Room;
    constexpr std::uint64_t Kept = CountingKeeper::Kept;
    const struct
    {
        const char* name;
        std::uint64_t need;
        bool refused;
    } cases[] = {
        {"fits the room alone", Room, false},
        {"fits once what is kept gives way", Room + Kept, false},
        {"fits not even then", Room + Kept + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CountingKeeper keeper;
        const QString refusal = PhotoMemoryBudget::Refusal(6000, 4000, MemoryNeed{c.need, c.need / 2});
        EXPECT_EQ(CountingKeeper::GiveBacks(), 0);
        EXPECT_TRUE(CountingKeeper::Keeps());
        const QString expected = c.refused ? PhotoMemoryBudget::RefusalSentence(6000, 4000, c.need, Room + Kept,
                                                                                PhotoMemoryBudget::Limit::AddressSpace)
                                           : QString();
        EXPECT_EQ(refusal.toStdString(), expected.toStdString());
    }
    // The read of the photo, for its save, makes the kept room real.
    const CountingKeeper keeper;
    PhotoMemoryLedger ledger;
    const PhotoMemoryLedger::Answer read =
        ledger.Reserve(Room / 2, MemoryNeed{Room + Kept, Room}, PhotoMemoryLedger::Hold::Passing, nullptr);
    EXPECT_EQ(read.outcome, PhotoMemoryLedger::Answer::Outcome::Granted);
    EXPECT_GE(CountingKeeper::GiveBacks(), 1);
    EXPECT_FALSE(CountingKeeper::Keeps());
}

// The refusal names the work, what it would need and what limits it: the memory the
// system has free, the control group, or the program's own limit, by the command that sets
// it. "This computer can spare" misled where the program's own limit was what bound.
TEST(PhotoMemoryBudgetWords, TheRefusalNamesWhatLimitsTheMemory)
{
    using Limit = PhotoMemoryBudget::Limit;
    using Work = PhotoMemoryBudget::Work;
    const struct
    {
        Limit limit;
        Work work;
        const char* named;
    } cases[] = {
        {Limit::SystemMemory, Work::Window, "to open, preview and render it; the system has 233 MB of memory free now."},
        {Limit::ControlGroup, Work::Batch, "to render and save it; the control group it runs in allows it 233 MB more now."},
        {Limit::AddressSpace, Work::Window, "the program's own address-space limit (ulimit -v) leaves it 233 MB now."},
        {Limit::DataSize, Work::Batch, "the program's own data limit (ulimit -d) leaves it 233 MB now."},
        {Limit::AddressSpace, Work::Thumbnail, "to read it for its thumbnail; the program's own address-space limit "
                                               "(ulimit -v) leaves it 233 MB now."},
    };
    for (const auto& c : cases) {
        const QString sentence = PhotoMemoryBudget::RefusalSentence(6000, 4000, 577'000'000, 233'000'000, c.limit, c.work);
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_TRUE(sentence.startsWith("The photo is 6000 x 4000 pixels (24 megapixels) and would need about 577 MB "
                                        "of memory"));
        EXPECT_TRUE(sentence.endsWith(QLatin1String(c.named)));
    }
}

// What the photo needs and what is spare never read alike: the 300-megapixel photo was
// refused as needing "about 1.3 GB" where the limit left "1.3 GB", which reads as a refusal
// of what fits; amounts that round alike are said in finer units until they differ.
TEST(PhotoMemoryBudgetWords, TheNeedAndTheSpareAreSaidApart)
{
    const struct
    {
        std::uint64_t need;
        std::uint64_t spare;
        const char* named;
    } cases[] = {
        {1'334'000'000, 1'300'000'000, "about 1334 MB of memory to open, preview and render it; the program's own "
                                       "address-space limit (ulimit -v) leaves it 1300 MB now."},
        {517'400'000, 517'200'000, "about 517400 KB of memory to open, preview and render it; the program's own "
                                   "address-space limit (ulimit -v) leaves it 517200 KB now."},
        {2'000'000'400, 2'000'000'100, "about 2000000400 bytes of memory to open, preview and render it; the "
                                       "program's own address-space limit (ulimit -v) leaves it 2000000100 bytes now."},
        {2'000'000'000, 517'000'000, "about 2.0 GB of memory to open, preview and render it; the program's own "
                                     "address-space limit (ulimit -v) leaves it 517 MB now."},
    };
    for (const auto& c : cases) {
        const QString sentence = PhotoMemoryBudget::RefusalSentence(20000, 15000, c.need, c.spare,
                                                                    PhotoMemoryBudget::Limit::AddressSpace);
        EXPECT_TRUE(sentence.endsWith(QLatin1String(c.named))) << sentence.toStdString();
    }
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
        // After 240 MB of photos were read, a fresh 500 MB group holds them as cache, most of
        // it on the active list: the kernel gives all of it back before it would end the
        // program, and another program could take it there.
        {"active_page_cache_given_back",
         "0::/batch.scope\n",
         {{"batch.scope/memory.max", "500000000\n"},
          {"batch.scope/memory.current", "480000000\n"},
          {"batch.scope/memory.stat", "anon 150000000\nfile 330000000\nactive_file 300000000\n"
                                      "inactive_file 30000000\n"}},
         350 * MB},
        {"active_page_cache_given_back_version_1",
         "4:memory:/batch\n",
         {{"memory/batch/memory.limit_in_bytes", "500000000\n"},
          {"memory/batch/memory.usage_in_bytes", "480000000\n"},
          {"memory/batch/memory.stat", "cache 330000000\nrss 150000000\nactive_file 7\ninactive_file 9\n"
                                       "total_active_file 300000000\ntotal_inactive_file 30000000\n"}},
         350 * MB},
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
// left, however much memory the machine has free; the limit that leaves less is named.
TEST(PhotoMemoryBudgetLimits, EachLimitLessWhatTheProcessHasMappedOfItsKind)
{
    constexpr std::uint64_t MB = 1'000'000;
    constexpr std::uint64_t None = std::numeric_limits<std::uint64_t>::max();
    using Limit = PhotoMemoryBudget::Limit;
    const QByteArray status = "Name:\tombrel\nVmPeak:\t 1200000 kB\nVmSize:\t  900000 kB\nVmLck:\t       0 kB\n"
                              "VmHWM:\t  200000 kB\nVmData:\t  300000 kB\nVmStk:\t     132 kB\n";
    const struct
    {
        const char* name;
        PhotoMemoryBudgetInternal::ProcessLimits limits;
        QByteArray status;
        std::uint64_t available;
        Limit limit;
    } cases[] = {
        {"no limit", {None, None}, status, None, Limit::AddressSpace},
        {"address space", {1500 * MB, None}, status, 1500 * MB - 900'000 * 1024, Limit::AddressSpace},
        {"data", {None, 500 * MB}, status, 500 * MB - 300'000 * 1024, Limit::DataSize},
        {"both, the address space the lesser", {1000 * MB, 800 * MB}, status, 1000 * MB - 900'000 * 1024,
         Limit::AddressSpace},
        {"both, the data the lesser", {1500 * MB, 400 * MB}, status, 400 * MB - 300'000 * 1024, Limit::DataSize},
        {"mapped beyond the limit", {800 * MB, None}, status, 0, Limit::AddressSpace},
        {"nothing mapped told", {1500 * MB, 500 * MB}, "Name:\tombrel\n", 500 * MB, Limit::DataSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoMemoryBudget::Availability left = PhotoMemoryBudgetInternal::LimitAvailable(c.limits, c.status);
        EXPECT_EQ(left.bytes, c.available);
        EXPECT_EQ(left.limit, c.limit);
    }
}

namespace {

// Lowers this process's own limit (resource: RLIMIT_AS or RLIMIT_DATA) to 200 MB above
// what it has mapped of that kind (statusKey: VmSize or VmData) and answers 0 when the
// judge then spares no more than those 200 MB and refuses a photo needing 400 MB in words
// that name the limit (named); says on standard error what it found.
int JudgedUnderOwnLimit(int resource, const char* statusKey, const char* named)
{
    QFile status(QStringLiteral("/proc/self/status"));
    std::uint64_t mapped = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(statusKey))
                mapped = line.mid(int(std::strlen(statusKey)) + 1).simplified().split(' ').value(0).toULongLong() * 1024;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = mapped + 200'000'000;
    if (mapped == 0 || ::setrlimit(resource, &limit) != 0) {
        std::fprintf(stderr, "no limit could be set above the %llu bytes mapped\n",
                     static_cast<unsigned long long>(mapped));
        return 2;
    }
    const std::uint64_t available = PhotoMemoryBudget::AvailableMemory();
    const QString refusal = PhotoMemoryBudget::Refusal(6000, 4000, MemoryNeed{400'000'000, 400'000'000});
    std::fprintf(stderr, "available %llu bytes; %s\n", static_cast<unsigned long long>(available),
                 refusal.isEmpty() ? "not refused" : qUtf8Printable(refusal));
    return available <= 200'000'000 && refusal.contains(QLatin1String(named)) ? 0 : 1;
}

} // namespace

// The judge asks the process's real limits, in a child that lowers its own: a photo that
// would fit the machine's free memory but not the limit is refused, naming that limit.
TEST(PhotoMemoryBudgetLimitsDeathTest, AnOwnLimitRefusesWhatItCannotMapAndIsNamed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(JudgedUnderOwnLimit(RLIMIT_AS, "VmSize:", "address-space limit (ulimit -v)")),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(JudgedUnderOwnLimit(RLIMIT_DATA, "VmData:", "data limit (ulimit -d)")),
                ::testing::ExitedWithCode(0), "");
}

namespace {

// A memory group of the version 1 controller that this process runs in while it lives,
// allowing what limit says, with the program's own address-space limit set beside it; the
// group and the limit as they were come back at its end.
class OwnMemoryGroup
{
public:
    OwnMemoryGroup(std::uint64_t groupLimit, std::uint64_t addressSpaceRoom)
        : folder(QStringLiteral("/sys/fs/cgroup/memory/ombrel-judge-%1").arg(::getpid()))
    {
        for (const QByteArray& line : ReadAll("/proc/self/cgroup").split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() == 3 && fields.at(1).split(',').contains("memory"))
                formerGroup = "/sys/fs/cgroup/memory" + QString::fromLocal8Bit(fields.at(2));
        }
        if (formerGroup.isEmpty() || !QDir().mkdir(folder)) {
            why = "no memory group of the version 1 controller can be made here (it needs root and the controller "
                  "mounted on /sys/fs/cgroup/memory)";
            return;
        }
        made = true;
        if (!Write(folder + "/memory.limit_in_bytes", QByteArray::number(qulonglong(groupLimit)))
            || !Write(folder + "/cgroup.procs", QByteArray::number(::getpid()))) {
            why = "the memory group made cannot be limited or joined";
            return;
        }
        joined = true;
        ::getrlimit(RLIMIT_AS, &formerLimit);
        rlimit lowered = formerLimit;
        lowered.rlim_cur = StatusBytes("VmSize:") + addressSpaceRoom;
        limited = ::setrlimit(RLIMIT_AS, &lowered) == 0;
        if (!limited)
            why = "the address-space limit cannot be lowered";
    }
    ~OwnMemoryGroup()
    {
        if (limited)
            ::setrlimit(RLIMIT_AS, &formerLimit);
        if (joined)
            Write(formerGroup + "/cgroup.procs", QByteArray::number(::getpid()));
        if (made)
            QDir().rmdir(folder);
    }
    OwnMemoryGroup(const OwnMemoryGroup&) = delete;
    OwnMemoryGroup& operator=(const OwnMemoryGroup&) = delete;

    // Why the group or the limit could not be had; empty where they are.
    std::string why;

private:
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    }
    static std::uint64_t StatusBytes(const char* key)
    {
        for (const QByteArray& line : ReadAll("/proc/self/status").split('\n'))
            if (line.startsWith(key))
                return line.mid(int(std::strlen(key))).simplified().split(' ').value(0).toULongLong() * 1024;
        return 0;
    }

    const QString folder;
    QString formerGroup;
    rlimit formerLimit{};
    bool made = false;
    bool joined = false;
    bool limited = false;
};

} // namespace

// Each limit is measured in the kind of memory it counts: the program's own address-space
// limit against what the work maps, a control group against what it touches. The figure of
// what a photo's work maps, compared with a group's room, refused a 24-megapixel 16-bit
// TIFF needing 519 MB in a 500 MB group where the work peaked at 223 MB.
TEST(PhotoMemoryBudgetLimits, EachLimitIsMeasuredInTheKindOfMemoryItCounts)
{
    constexpr std::uint64_t MB = 1'000'000;
    const OwnMemoryGroup group(400 * MB, 1000 * MB);
    if (!group.why.empty())
        GTEST_SKIP() << group.why;
    const struct
    {
        const char* name;
        MemoryNeed need;
        // What the refusal names; fits where empty.
        const char* named;
    } cases[] = {
        {"maps more than the group allows, touches less", {700 * MB, 200 * MB}, ""},
        {"touches more than the group allows", {200 * MB, 600 * MB},
         "would need about 600 MB of memory to open, preview and render it; the control group it runs in allows it "},
        {"maps more than the address space left", {1200 * MB, 100 * MB},
         "would need about 1.2 GB of memory to open, preview and render it; the program's own address-space limit "
         "(ulimit -v) leaves it "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = PhotoMemoryBudget::Refusal(6000, 4000, c.need);
        if (*c.named == '\0')
            EXPECT_EQ(refusal.toStdString(), "");
        else
            EXPECT_TRUE(refusal.contains(QLatin1String(c.named))) << refusal.toStdString();
    }
}

#include "imaging/resample/ImagePyramid.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <boost/weak_ptr.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "imaging/model/SingleChannelImage.h"
#include "memory/KeptMemory.h"
#include "support/AddressSpaceLimit.h"
#include "threads/WorkerPool.h"

namespace {

const PixelLayout rgb{0, 3, false, 1, 1, 3};

boost::shared_ptr<Image<unsigned char>> FlatImage(int width, int height, unsigned char value,
                                                  const PixelLayout& layout = rgb)
{
    boost::shared_ptr<Image<unsigned char>> image(new Image<unsigned char>(layout, IntRect(0, 0, width, height)));
    for (int y = 0; y < height; ++y)
        std::memset(image->PixelAddress(0, y), value, size_t(width) * size_t(layout.totalChannels));
    return image;
}

bool AllSamplesAre(const Image<unsigned char>& image, unsigned char value)
{
    const IntRect& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        const unsigned char* row = image.PixelAddress(b.left, y);
        for (int i = 0; i < b.Width() * image.layout.totalChannels; ++i)
            if (row[i] != value)
                return false;
    }
    return true;
}

TEST(ImagePyramidTest, LevelCountFollowsTheShorterSide)
{
    const struct
    {
        int side, levels;
    } cases[] = {{0, 1}, {1, 1}, {63, 1}, {64, 2}, {127, 2}, {128, 3}, {255, 3}, {256, 4}, {3000, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ImagePyramid::LevelCount(c.side), c.levels) << c.side;
}

TEST(ImagePyramidTest, BuildsHalvedLevelsInTheBackgroundAndSignalsOnce)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    ASSERT_EQ(pyramid.Build(FlatImage(500, 375, 77), nullptr), BVResult(BVResult::Success));
    ASSERT_TRUE(completed.count() == 1 || completed.wait(10000));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_FALSE(pyramid.IsRunning());
    const IntRect expected[] = {{0, 0, 500, 375}, {0, 0, 250, 188}, {0, 0, 125, 94}, {0, 0, 63, 47}};
    ASSERT_EQ(pyramid.levels.size(), 4u);
    EXPECT_EQ(pyramid.currentLevel, 4);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pyramid.levels[i]->Bounds(), expected[i]) << i;
        // A flat picture stays flat at every level: every pixel was written, from the right source.
        EXPECT_TRUE(AllSamplesAre(*pyramid.levels[i], 77)) << i;
    }
}

TEST(ImagePyramidTest, OneLevelCompletesDuringBuild)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    pyramid.Build(FlatImage(63, 100, 1), nullptr);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(pyramid.currentLevel, 1);
}

TEST(ImagePyramidTest, MaskLevelsFollowTheImageLevels)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    // A mask smaller than the photo: level 0 is cleared, then the mask is copied in.
    boost::shared_ptr<Image<unsigned char>> mask = FlatImage(100, 100, 255, SingleChannelImage<unsigned char>::Layout);
    pyramid.Build(FlatImage(256, 128, 5), mask);
    ASSERT_TRUE(completed.count() == 1 || completed.wait(10000));
    ASSERT_EQ(pyramid.maskLevels.size(), pyramid.levels.size());
    for (size_t i = 0; i < pyramid.levels.size(); ++i)
        EXPECT_EQ(pyramid.maskLevels[i]->Bounds(), pyramid.levels[i]->Bounds()) << i;
    const Image<unsigned char>& level0 = *pyramid.maskLevels[0];
    EXPECT_EQ(*level0.PixelAddress(99, 99), 255);
    EXPECT_EQ(*level0.PixelAddress(100, 0), 0);
    EXPECT_EQ(*level0.PixelAddress(0, 100), 0);
}

TEST(ImagePyramidTest, ResetWhileALevelRunsLeavesItEmptyForGood)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    pyramid.Build(FlatImage(3000, 2000, 9), nullptr);
    pyramid.Reset();
    EXPECT_FALSE(pyramid.IsRunning());
    EXPECT_EQ(pyramid.currentLevel, 0);
    EXPECT_TRUE(pyramid.levels.empty());
    // Late signals of the cancelled run must not revive the pyramid.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(pyramid.currentLevel, 0);
    EXPECT_EQ(completed.count(), 0);

    // And the next build completes normally.
    pyramid.Build(FlatImage(300, 200, 9), nullptr);
    ASSERT_TRUE(completed.count() == 1 || completed.wait(10000));
    EXPECT_EQ(pyramid.currentLevel, 3);
}

TEST(ImagePyramidTest, BuildingAgainWithoutAResetStillGivesAWholePyramid)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    pyramid.Build(FlatImage(3000, 2000, 9), nullptr);
    pyramid.Build(FlatImage(300, 200, 4), nullptr);
    while (pyramid.currentLevel < 3 && completed.wait(10000)) {
    }
    ASSERT_EQ(pyramid.currentLevel, 3);
    for (const auto& level : pyramid.levels)
        EXPECT_TRUE(AllSamplesAre(*level, 4));
}

TEST(ImagePyramidTest, FinishedSignalsOfAnEarlierRunNeverCarryAPyramidPastItsLastLevel)
{
    // A level stopped by a reset or a new build still posts its finished signal; it arrives
    // after the next pyramid may already be complete. Each case waits for the workers before
    // the GUI thread sees any signal, so the late one always arrives last.
    const struct
    {
        bool resetFirst;
        int width, height;
    } cases[] = {{false, 300, 200}, {true, 300, 200}, {false, 64, 64}, {true, 128, 128}};
    for (const auto& c : cases) {
        ImagePyramid pyramid;
        QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
        pyramid.Build(FlatImage(3000, 2000, 9), nullptr);
        if (c.resetFirst)
            pyramid.Reset();
        pyramid.Build(FlatImage(c.width, c.height, 4), nullptr);
        for (int i = 0; i < 20; ++i) {
            WorkerPool::Shared().WaitForIdle();
            QCoreApplication::processEvents();
        }
        const int levelCount = ImagePyramid::LevelCount(std::min(c.width, c.height));
        EXPECT_EQ(completed.count(), 1) << c.width << (c.resetFirst ? " after a reset" : "");
        EXPECT_EQ(pyramid.currentLevel, levelCount) << c.width;
        // The smallest request must still get an existing level.
        EXPECT_EQ(pyramid.GetLevelForRect(IntRect(0, 0, 1, 1)), pyramid.levels.back()) << c.width;
    }
}

// Where no thread can be started (here: no address space left for a thread's stack), the
// levels are resampled all the same, not queued for a thread that never comes.
TEST(ImagePyramidTest, BuildsWhereNoThreadCanBeStarted)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    const boost::shared_ptr<Image<unsigned char>> photo = FlatImage(256, 192, 6);
    {
        const AddressSpaceLimit limit(1 << 20);
        ASSERT_EQ(pyramid.Build(photo, nullptr), BVResult(BVResult::Success));
        ASSERT_TRUE(completed.count() == 1 || completed.wait(20000)) << "a level waits for a thread";
    }
    EXPECT_EQ(pyramid.currentLevel, 3);
    for (const auto& level : pyramid.levels)
        EXPECT_TRUE(AllSamplesAre(*level, 6));
}

TEST(ImagePyramidTest, ChoosesTheSmallestFinishedLevelThatIsLargeEnough)
{
    ImagePyramid pyramid;
    // Only level 0's bounds take part in the choice; the others stand in for their levels.
    pyramid.levels.push_back(FlatImage(4000, 3000, 0, SingleChannelImage<unsigned char>::Layout));
    for (int i = 1; i < 7; ++i)
        pyramid.levels.push_back(FlatImage(1, 1, 0));
    const struct
    {
        int currentLevel;
        IntRect request;
        int level;
    } cases[] = {
        {7, {0, 0, 1000, 750}, 2}, {7, {0, 0, 900, 600}, 2},   {7, {0, 0, 40, 30}, 6},
        {7, {0, 0, 10, 10}, 6},    {7, {0, 0, 4000, 3000}, 0}, {7, {0, 0, 5000, 4000}, 0},
        {2, {0, 0, 500, 375}, 1},  {7, {-1, 0, 100, 100}, 0},  {7, {0, 0, 0, 0}, 6},
        {3, {0, 0, 0, 0}, 2},
    };
    for (const auto& c : cases) {
        pyramid.currentLevel = c.currentLevel;
        EXPECT_EQ(pyramid.GetLevelForRect(c.request), pyramid.levels[size_t(c.level)])
            << c.request.right << "x" << c.request.bottom << " at " << c.currentLevel;
    }
    pyramid.currentLevel = 0;
    pyramid.levels.clear();
}

// Where a save finds too little room, a complete pyramid's reduced levels give way (asked on
// the save's reading thread): those only the pyramid holds go, the one a preview tile still
// reads stays, and the level asked for is answered with the smallest larger one left.
// Built again, it is whole.
TEST(ImagePyramidTest, ReducedLevelsNothingElseHoldsGiveWayWhenMemoryIsShort)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    const boost::shared_ptr<Image<unsigned char>> photo = FlatImage(512, 512, 40);
    ASSERT_EQ(pyramid.Build(photo, nullptr), BVResult(BVResult::Success));
    ASSERT_TRUE(completed.count() == 1 || completed.wait(10000));
    ASSERT_EQ(pyramid.levels.size(), 5u);
    std::vector<boost::weak_ptr<Image<unsigned char>>> levels(pyramid.levels.begin(), pyramid.levels.end());
    boost::shared_ptr<Image<unsigned char>> read = pyramid.GetLevelForRect(IntRect(0, 0, 256, 256));
    ASSERT_EQ(read, pyramid.levels[1]);
    const IntRect quarter(0, 0, 128, 128);
    ASSERT_EQ(pyramid.GetLevelForRect(quarter), pyramid.levels[2]);

    std::thread([] { KeptMemory::GiveBack(); }).join();
    EXPECT_TRUE(pyramid.LevelsGivenBack());
    EXPECT_FALSE(levels[0].expired());
    EXPECT_FALSE(levels[1].expired());
    for (size_t level = 2; level < levels.size(); ++level)
        EXPECT_TRUE(levels[level].expired()) << level;
    EXPECT_EQ(pyramid.GetLevelForRect(quarter), read);
    read.reset();

    ASSERT_EQ(pyramid.Build(photo, nullptr), BVResult(BVResult::Success));
    EXPECT_FALSE(pyramid.LevelsGivenBack());
    ASSERT_TRUE(completed.count() == 2 || completed.wait(10000));
    for (size_t level = 0; level < pyramid.levels.size(); ++level) {
        ASSERT_TRUE(pyramid.levels[level]) << level;
        EXPECT_TRUE(AllSamplesAre(*pyramid.levels[level], 40)) << level;
    }
    EXPECT_EQ(pyramid.GetLevelForRect(quarter), pyramid.levels[2]);
}

// Level 0 is lent only by a complete pyramid; meanwhile a request for it, or for a rectangle
// beyond it, is answered by the largest level left, and the levels are chosen by its bounds
// as before. Put back, it answers again; a pyramid built since keeps its own level 0.
TEST(ImagePyramidTest, LevelZeroLentIsStoodInForByTheLargestLevelLeft)
{
    ImagePyramid pyramid;
    QSignalSpy completed(&pyramid, &ImagePyramid::PyramidCompleted);
    const auto builtWhole = [&pyramid, &completed](const boost::shared_ptr<Image<unsigned char>>& image) {
        const int before = completed.count();
        return pyramid.Build(image, nullptr) == BVResult(BVResult::Success)
               && (completed.count() > before || completed.wait(10000));
    };
    const boost::shared_ptr<Image<unsigned char>> photo = FlatImage(512, 512, 40);
    ASSERT_TRUE(builtWhole(photo));

    boost::shared_ptr<Image<unsigned char>> lent = pyramid.LendLevelZero();
    ASSERT_EQ(lent, photo);
    EXPECT_FALSE(pyramid.levels[0]);
    for (const IntRect& request : {IntRect(0, 0, 512, 512), IntRect(0, 0, 600, 600), IntRect(-1, 0, 10, 10)})
        EXPECT_EQ(pyramid.GetLevelForRect(request), pyramid.levels[1]) << request.right;
    EXPECT_EQ(pyramid.GetLevelForRect(IntRect(0, 0, 128, 128)), pyramid.levels[2]);
    pyramid.LevelZeroBack(lent);
    EXPECT_EQ(pyramid.GetLevelForRect(IntRect(0, 0, 512, 512)), photo);

    // Not complete: nothing is lent.
    pyramid.Reset();
    EXPECT_FALSE(pyramid.LendLevelZero());
    const boost::shared_ptr<Image<unsigned char>> other = FlatImage(256, 256, 80);
    ASSERT_TRUE(builtWhole(other));
    pyramid.LevelZeroBack(photo);
    EXPECT_EQ(pyramid.levels[0], other);
}

} // namespace

#include "imaging/resample/ImagePyramid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "imaging/model/CombineResults.h"
#include "imaging/model/SingleChannelImage.h"
#include "imaging/resample/MakeScaleTileData.h"
#include "imaging/resample/ResizeMethod.h"
#include "imaging/resample/ScaleTile.h"
#include "threads/WaitServingEvents.h"
#include "threads/WorkerPool.h"

namespace {

// log2 as the quotient of single-precision natural logarithms: the level arithmetic
// depends on it rounding exactly this way.
float Log2(int value)
{
    return std::log(float(value)) / std::log(2.0f);
}

int ShorterSide(const IntRect& rect)
{
    return std::min(rect.Width(), rect.Height());
}

// A cleared mask level 0 with the given mask copied in where the two overlap.
boost::shared_ptr<Image<unsigned char>> MakeMaskLevel0(const IntRect& bounds, const Image<unsigned char>& mask)
{
    boost::shared_ptr<Image<unsigned char>> level(new SingleChannelImage<unsigned char>(bounds));
    for (int y = bounds.top; y < bounds.bottom; ++y)
        std::memset(level->PixelAddress(bounds.left, y), 0, size_t(bounds.Width()));
    level->CopyFrom(mask, bounds);
    return level;
}

} // namespace

ImagePyramid::ImagePyramid()
{
    Reset();
}

ImagePyramid::~ImagePyramid()
{
    Stop();
}

void ImagePyramid::Stop()
{
    ++levelRuns;
    run.Cancel();
    run.Wait();
}

int ImagePyramid::LevelCount(int shorterSide)
{
    if (shorterSide <= 1)
        return 1;
    // 5 is the integer part of log2 50: the last level's shorter side stays at 32 or more.
    return std::max(int(std::floor(Log2(shorterSide))) - 5, 0) + 1;
}

BVResult ImagePyramid::Build(boost::shared_ptr<Image<unsigned char>> image,
                             boost::shared_ptr<Image<unsigned char>> mask)
{
    // The levels about to be replaced may still be written by a run nobody reset; and a
    // finished run's result belongs to the photo before.
    Stop();
    SetComplete(false);
    run = WorkersRun();
    try {
        buildMasks = bool(mask);
        const int count = LevelCount(ShorterSide(image->Bounds()));
        levels.assign(size_t(count), nullptr);
        if (buildMasks)
            maskLevels.assign(size_t(count), nullptr);
        levels[0] = image;
        {
            const std::lock_guard<std::mutex> guard(levelsLock);
            levelZeroBounds = image->Bounds();
        }
        if (buildMasks)
            maskLevels[0] = MakeMaskLevel0(image->Bounds(), *mask);
        IntRect bounds = image->Bounds();
        for (int i = 1; i < count; ++i) {
            bounds.DivideRoundingUp(2);
            levels[size_t(i)].reset(new Image<unsigned char>(image->layout, bounds));
            if (buildMasks)
                maskLevels[size_t(i)].reset(new SingleChannelImage<unsigned char>(bounds));
        }
        currentLevel = 0;
        advancePyramid();
        return BVResult::Success;
    } catch (const std::bad_alloc&) {
        Reset();
        return BVResult::OutOfMemory;
    } catch (...) {
        Reset();
        return BVResult::Failed;
    }
}

void ImagePyramid::advancePyramid()
{
    // A finished-signal of a run that a reset or a new build stopped can arrive late: after
    // the reset emptied everything, while the next run is going, or after the next pyramid
    // is complete. It must neither move an empty pyramid off level 0, nor count a level that
    // is still being computed, nor carry a complete pyramid past its last level.
    if (levels.empty() || IsRunning() || currentLevel >= int(levels.size()))
        return;
    ++currentLevel;
    if (run.Valid() && ImageResize::CombinedResult(tileResults) != BVResult(BVResult::Success)) {
        Discard();
        return;
    }
    if (currentLevel >= int(levels.size())) {
        tileJobs.clear();
        maskTileJobs.clear();
        SetComplete(true);
        emit PyramidCompleted();
        return;
    }
    // Preparing a level runs in a slot: running out of memory here must not reach Qt's
    // event loop, and a pyramid without this level is simply a smaller one gone.
    try {
        StartLevel();
    } catch (...) {
        Discard();
    }
}

void ImagePyramid::StartLevel()
{
    const unsigned jobCount = unsigned(std::max(WorkerPool::Shared().Threads() / 2, 1));
    const size_t level = size_t(currentLevel);
    const boost::shared_ptr<Image<unsigned char>>& destination = levels[level];
    const boost::shared_ptr<Image<unsigned char>>& source = levels[level - 1];
    tileJobs = ImageResize::MakeScaleTileData<unsigned char>(destination, source, source->Bounds(),
                                                             destination->Bounds(), ResizeMethod::Tent, jobCount);
    if (buildMasks) {
        maskTileJobs = ImageResize::MakeScaleTileData<unsigned char>(
            maskLevels[level], maskLevels[level - 1], maskLevels[level - 1]->Bounds(), maskLevels[level]->Bounds(),
            ResizeMethod::Tent, jobCount);
        tileJobs.insert(tileJobs.end(), maskTileJobs.begin(), maskTileJobs.end());
    }
    // A tile a cancel skipped has not been resampled.
    tileResults.assign(tileJobs.size(), BVResult(BVResult::Aborted));
    const unsigned thisRun = ++levelRuns;
    run = WorkerPool::Shared().Start(static_cast<int>(tileJobs.size()), [this](int index) {
        const auto tile = static_cast<size_t>(index);
        tileResults[tile] = ImageResize::ScaleTile<unsigned char>()(tileJobs[tile]);
    });
    if (run.Finished())
        advancePyramid();
    else
        run.WhenEnded(this, [this, thisRun] {
            if (thisRun == levelRuns)
                advancePyramid();
        });
}

void ImagePyramid::Discard()
{
    // The cancelled run still tells of its end while the events are served; advancing then
    // would start a level from an unfinished one, or announce a pyramid that is being
    // thrown away: its notice is no longer heard.
    ++levelRuns;
    run.Cancel();
    WaitServingEvents([this](int milliseconds) { return run.WaitFor(milliseconds); }, {});
    SetComplete(false);
    currentLevel = 0;
    levels.clear();
    maskLevels.clear();
    tileJobs.clear();
    maskTileJobs.clear();
    buildMasks = false;
}

void ImagePyramid::Reset()
{
    Discard();
    // A failed run's result must not end the next photo's pyramid before it starts.
    run = WorkersRun();
}

boost::shared_ptr<Image<unsigned char>> ImagePyramid::GetLevelForRect(const IntRect& request) const
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    if (levels.empty())
        return nullptr;
    const int finished = std::max(currentLevel - 1, 0);
    const IntRect bounds = levels[0] ? levels[0]->Bounds() : levelZeroBounds;
    int level = finished;
    const int requestSide = ShorterSide(request);
    if (requestSide > 0) {
        const double steps = std::floor(double(Log2(ShorterSide(bounds))) - double(Log2(requestSide)));
        level = steps < 0 ? 0 : int(std::min(steps, double(finished)));
    }
    if (!request.IsEmpty() && !request.IsInside(bounds))
        level = 0;
    while (level > 0 && !levels[size_t(level)])
        --level;
    // Level 0 lent: the largest level left stands in for it.
    for (int larger = 1; !levels[size_t(level)] && larger <= finished; ++larger)
        level = larger;
    return levels[size_t(level)];
}

boost::shared_ptr<Image<unsigned char>> ImagePyramid::LendLevelZero()
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    if (!complete || levels.empty())
        return nullptr;
    boost::shared_ptr<Image<unsigned char>> level = std::move(levels[0]);
    levels[0].reset();
    return level;
}

void ImagePyramid::LevelZeroBack(boost::shared_ptr<Image<unsigned char>> level)
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    if (complete && !levels.empty() && !levels[0])
        levels[0] = std::move(level);
}

bool ImagePyramid::LevelsGivenBack() const
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    return givenBack;
}

void ImagePyramid::SetComplete(bool value)
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    complete = value;
    givenBack = false;
}

MemoryNeed ImagePyramid::LevelsToGiveBack() const
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    MemoryNeed kept;
    if (!complete)
        return kept;
    for (size_t level = 1; level < levels.size(); ++level) {
        const boost::shared_ptr<Image<unsigned char>>& picture = levels[level];
        if (!picture || picture.use_count() != 1)
            continue;
        const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(picture->buffer.rowBytes, 0))
                                    * static_cast<std::uint64_t>(std::max(picture->Bounds().Height(), 0));
        kept.mapped += bytes;
        kept.resident += bytes;
    }
    return kept;
}

void ImagePyramid::GiveBackLevels()
{
    const std::lock_guard<std::mutex> guard(levelsLock);
    if (!complete)
        return;
    // A level a tile still reads is held beside the pyramid's pointer; no one takes a new
    // hold of a level but under the lock.
    for (size_t level = 1; level < levels.size(); ++level) {
        boost::shared_ptr<Image<unsigned char>>& picture = levels[level];
        if (picture && picture.use_count() == 1) {
            picture.reset();
            givenBack = true;
        }
    }
}

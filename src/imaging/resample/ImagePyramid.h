#pragma once

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <mutex>
#include <vector>

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "memory/KeptMemory.h"
#include "threads/WorkersRun.h"

namespace ImageResize {
template <typename T> struct ScaleTileData;
}

// Reduced copies of the current photo, so the preview resamples from a copy close to the
// size it shows instead of from the whole photo. Level 0 is the photo itself; each
// further level halves the one before (rounding up) until the shorter side lies between
// 32 and 64 pixels. The levels are computed in the background, one level at a time, each
// as a parallel resampling of the level before on the program's worker threads; the object
// moves on from level to level on the GUI thread and signals PyramidCompleted() after the
// last one.
//
// Levels below currentLevel are finished and never written again, so the GUI thread may
// read them while the next level is being computed. The owner resets the pyramid before
// it builds it again and before the photo's pixels go away.
//
// A complete pyramid's reduced image levels give way where memory is short (KeptMemory), asked on
// any thread: those that nothing but the pyramid holds go, a level a preview tile is
// reading stays, and GetLevelForRect answers with a larger level that is left (level 0,
// the photo, never goes). LevelsGivenBack tells the owner to build them again.
class ImagePyramid : public QObject
{
    Q_OBJECT

public:
    ImagePyramid();
    // Stops a running level first: its jobs write into the levels this object owns.
    ~ImagePyramid() override;

    // Starts building from image (level 0, kept by pointer, not copied). With a mask,
    // one-channel levels are built beside the image levels. A level still running from an
    // earlier build is waited for first. 0 once the first level is
    // started or a one-level pyramid is complete; -108 out of memory, -1 any other failure,
    // each after a reset.
    BVResult Build(boost::shared_ptr<Image<unsigned char>> image, boost::shared_ptr<Image<unsigned char>> mask);

    // Cancels the running level, waits until no run is active (processing the GUI
    // thread's events meanwhile), then empties the pyramid.
    void Reset();

    // Cancels the running level and blocks until none of its jobs runs, without
    // processing events (safe in destructors). The levels stay; Reset empties them.
    void Stop();

    // The smallest finished level whose shorter side still reaches the request's, or
    // level 0 for a request that is empty of finished levels or reaches beyond level 0.
    // Asked only while currentLevel is not 0. A level given way is answered by the
    // smallest larger level left.
    boost::shared_ptr<Image<unsigned char>> GetLevelForRect(const IntRect& request) const;

    // Whether levels of the complete pyramid gave way since it was built.
    bool LevelsGivenBack() const;

    // Hands level 0 of a complete pyramid over to the caller, null where the pyramid is not
    // complete: until LevelZeroBack, GetLevelForRect answers from the reduced levels alone, a
    // request for level 0 with the largest level left, with null where none is left.
    boost::shared_ptr<Image<unsigned char>> LendLevelZero();
    // Puts level 0 back where it was lent and the pyramid has not been built or reset since.
    void LevelZeroBack(boost::shared_ptr<Image<unsigned char>> level);

    // The number of levels for a photo whose shorter side is shorterSide pixels.
    static int LevelCount(int shorterSide);

    // True while a level is being computed on the workers.
    bool IsRunning() const { return run.Valid() && !run.Finished(); }

    // The level being built; levels below it are finished. 0 when empty, the number of
    // levels when complete.
    int currentLevel = 0;
    std::vector<boost::shared_ptr<Image<unsigned char>>> levels;
    std::vector<boost::shared_ptr<Image<unsigned char>>> maskLevels;

signals:
    void PyramidCompleted();

public slots:
    // Takes the finished level's result and starts the next level, or announces completion.
    void advancePyramid();

private:
    void Discard();
    void StartLevel();
    // Marks the pyramid complete or not; while it is, its reduced levels may give way.
    void SetComplete(bool value);
    // Drops the reduced levels of a complete pyramid that nothing else holds.
    void GiveBackLevels();
    // What GiveBackLevels would drop now.
    MemoryNeed LevelsToGiveBack() const;

    std::vector<boost::shared_ptr<ImageResize::ScaleTileData<unsigned char>>> tileJobs;
    std::vector<boost::shared_ptr<ImageResize::ScaleTileData<unsigned char>>> maskTileJobs;
    // Each tile's result of the level being built, written by the thread that resampled it
    // and read once the level has ended.
    std::vector<BVResult> tileResults;
    WorkersRun run;
    // Counts the levels started and the stops: a level's notice that it has ended is heard
    // only while it is still the level being built.
    unsigned levelRuns = 0;
    bool buildMasks = false;
    // Guards the image levels' pointers while the pyramid is complete, when a give-back on
    // another thread may drop them, and complete and givenBack.
    mutable std::mutex levelsLock;
    bool complete = false;
    bool givenBack = false;
    // Level 0's bounds, which the choice of a level goes by while level 0 is lent.
    IntRect levelZeroBounds;
    // Last: no give-back is asked of a pyramid half made or half destroyed.
    KeptMemory::Registration keeper{[this] { GiveBackLevels(); }, [this] { return LevelsToGiveBack(); }};
};

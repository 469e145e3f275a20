#pragma once

#include <QString>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "dialog/core/ThumbnailSource.h"
#include "threads/Pending.h"

// Reads photos and reduces them to thumbnail sources each on a thread of its own, so that
// the window stays live while a batch of large photos comes in: decoding one takes far
// longer than the window may stand still. A photo is decoded reduced to a few times its
// thumbnail (ImageIO::LoadReduced), and only as the memory ledger has room for it beside
// what is held: a read waits on its thread for that. Pictures come out exactly as reading
// and reducing so on the GUI thread would give them. Requests and results are handled on
// the GUI thread, which looks for results when it has time to render one.
class ThumbnailSourceLoader
{
public:
    struct Result
    {
        enum State { Ready, ReadFailed, ReduceFailed };

        int imageId = -1;
        QString fileName;
        int boxSize = 0;
        State state = Ready;
        // The line that names a photo that could not be read and says why; empty when the
        // reader gave no reason.
        QString error;
        ThumbnailSource source;
    };

    ThumbnailSourceLoader();
    // Stops the photos still being read and waits for them: a read stops soon (a
    // reduction already begun ends first) and is dropped with what it read.
    ~ThumbnailSourceLoader();
    ThumbnailSourceLoader(const ThumbnailSourceLoader&) = delete;
    ThumbnailSourceLoader& operator=(const ThumbnailSourceLoader&) = delete;

    // Whether another photo may be asked for: as many are read at once as there are
    // threads, and no more wait, so that the choice of the next photo is made as late as
    // possible.
    bool HasRoom() const;
    bool IsReading(int imageId, int boxSize) const;
    // Reads the photo at fileName and reduces it for boxSize; with decoded (the photo's
    // pixels as a load gives them, never written meanwhile), reduces those instead of
    // decoding the file a second time beside them.
    void Request(int imageId, const QString& fileName, int boxSize,
                 boost::shared_ptr<BVImageBuffer> decoded = nullptr);
    // The result of the earliest photo asked for whose result has arrived and is not
    // taken yet; false when none has arrived.
    bool TakeResult(Result& result);
    // Blocks until every photo asked for has arrived (tests and measurements).
    void WaitUntilIdle() const;

    // How many photos are read at once: half as many as the program's workers (at least
    // one), so that the preview keeps the rest.
    static int ThreadCount();

private:
    // One photo asked for, as the GUI thread follows it.
    struct Read
    {
        int imageId = -1;
        int boxSize = 0;
        Pending<Result> result;
    };
    // The photos asked for and not taken yet, in the order asked.
    std::vector<Read> reads;
    // Set once the loader goes: a read still waiting for memory, or decoding, stops.
    const std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

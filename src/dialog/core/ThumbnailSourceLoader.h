#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "dialog/core/ThumbnailSource.h"

// Reads photos and reduces them to thumbnail sources on a few threads of their own, so that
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
    // Returns at once: a photo still being read stops soon and is dropped.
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
    // The oldest result not taken yet; false when none has arrived.
    bool TakeResult(Result& result);
    // Blocks until every photo asked for has arrived (tests and measurements).
    void WaitUntilIdle() const;

    // The threads photos are read on: half the cores, so that the preview keeps the rest.
    static int ThreadCount();

private:
    // What the reading threads hand back, shared with them.
    struct Shared;
    class ReadJob;
    std::shared_ptr<Shared> shared;
};

#include "dialog/core/ThumbnailSourceLoader.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <deque>
#include <utility>
#include <vector>

#include "application/intake/UnreadablePhoto.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"

namespace {

// One pool for the program, apart from the global one the preview renders on: a closing
// window never waits for a photo being read, and the program waits for it only at exit.
class ReadingThreadPool : public QThreadPool
{
public:
    ReadingThreadPool() { setMaxThreadCount(ThumbnailSourceLoader::ThreadCount()); }
};

Q_GLOBAL_STATIC(ReadingThreadPool, readingThreads)

} // namespace

struct ThumbnailSourceLoader::Shared
{
    mutable QMutex mutex;
    mutable QWaitCondition idle;
    // (image id, box size) of the photos asked for and not arrived yet.
    std::vector<std::pair<int, int>> reading;
    std::deque<Result> results;
    bool abandoned = false;
    // Set once the loader goes: a read still waiting for memory, or decoding, stops.
    std::atomic<bool> cancel{false};

    void Deliver(Result result)
    {
        const QMutexLocker lock(&mutex);
        reading.erase(std::find(reading.begin(), reading.end(), std::make_pair(result.imageId, result.boxSize)));
        if (!abandoned)
            results.push_back(std::move(result));
        if (reading.empty())
            idle.wakeAll();
    }

    bool Abandoned() const
    {
        const QMutexLocker lock(&mutex);
        return abandoned;
    }
};

class ThumbnailSourceLoader::ReadJob : public QRunnable
{
public:
    ReadJob(std::shared_ptr<Shared> shared, Result request, boost::shared_ptr<BVImageBuffer> decoded)
        : shared(std::move(shared)), result(std::move(request)), decoded(std::move(decoded))
    {
    }

    void run() override
    {
        if (!shared->Abandoned())
            Read();
        shared->Deliver(std::move(result));
    }

private:
    void Read()
    {
        IntRect photoRect;
        if (decoded)
            photoRect = decoded->bounds;
        else if (!Decode(photoRect))
            return;
        try {
            result.source =
                ThumbnailSource::Reduce(*decoded, DecodedPhotoLayout(*decoded), photoRect, result.boxSize);
            result.state = Result::Ready;
        } catch (...) {
            result.state = Result::ReduceFailed;
        }
        // A photo of hundreds of megapixels goes as soon as its thumbnail is made, not when
        // the pool gets round to deleting the job.
        decoded.reset();
    }

    // Reads the photo into decoded, reduced to what its thumbnail needs, and the photo's own
    // rectangle into photoRect; false (with the result saying why) when it fails.
    bool Decode(IntRect& photoRect)
    {
        ImageIO photo;
        photo.SetCancelFlag(&shared->cancel);
        try {
            photo.LoadReduced(result.fileName, ThumbnailSource::ReadLongerSide(result.boxSize));
        } catch (const ImageIOException& e) {
            // The reason goes to the GUI thread, which must not decode the photo again just
            // to learn it (a crafted photo takes seconds to fail).
            result.state = Result::ReadFailed;
            result.error = UnreadablePhotoText(result.fileName, e);
            return false;
        } catch (...) {
            result.state = Result::ReadFailed;
            return false;
        }
        decoded = photo.pixels;
        photoRect = IntRect(0, 0, photo.UprightWidth(), photo.UprightHeight());
        return true;
    }

    std::shared_ptr<Shared> shared;
    Result result;
    boost::shared_ptr<BVImageBuffer> decoded;
};

ThumbnailSourceLoader::ThumbnailSourceLoader() : shared(std::make_shared<Shared>()) {}

ThumbnailSourceLoader::~ThumbnailSourceLoader()
{
    shared->cancel = true;
    const QMutexLocker lock(&shared->mutex);
    shared->abandoned = true;
    shared->results.clear();
}

int ThumbnailSourceLoader::ThreadCount()
{
    static const int threads = std::max(QThread::idealThreadCount() / 2, 1);
    return threads;
}

bool ThumbnailSourceLoader::HasRoom() const
{
    const QMutexLocker lock(&shared->mutex);
    return int(shared->reading.size()) < ThreadCount();
}

bool ThumbnailSourceLoader::IsReading(int imageId, int boxSize) const
{
    const QMutexLocker lock(&shared->mutex);
    const auto& reading = shared->reading;
    return std::find(reading.begin(), reading.end(), std::make_pair(imageId, boxSize)) != reading.end();
}

void ThumbnailSourceLoader::Request(int imageId, const QString& fileName, int boxSize,
                                    boost::shared_ptr<BVImageBuffer> decoded)
{
    Result request;
    request.imageId = imageId;
    request.fileName = fileName;
    request.boxSize = boxSize;
    {
        const QMutexLocker lock(&shared->mutex);
        shared->reading.emplace_back(imageId, boxSize);
    }
    readingThreads()->start(new ReadJob(shared, std::move(request), std::move(decoded)));
}

bool ThumbnailSourceLoader::TakeResult(Result& result)
{
    const QMutexLocker lock(&shared->mutex);
    if (shared->results.empty())
        return false;
    result = std::move(shared->results.front());
    shared->results.pop_front();
    return true;
}

void ThumbnailSourceLoader::WaitUntilIdle() const
{
    const QMutexLocker lock(&shared->mutex);
    while (!shared->reading.empty())
        shared->idle.wait(&shared->mutex);
}

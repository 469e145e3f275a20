#include "dialog/core/ThumbnailSourceLoader.h"

#include <algorithm>
#include <utility>

#include "application/intake/UnreadablePhoto.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/model/BVImageBuffer.h"
#include "threads/StartOnThread.h"
#include "threads/WorkerPool.h"

namespace {

using Result = ThumbnailSourceLoader::Result;

// Reads the photo of request into decoded, reduced to what its thumbnail needs, and the
// photo's own rectangle into photoRect; false (with request saying why) when it fails.
bool Decode(Result& request, const std::atomic<bool>& cancel, boost::shared_ptr<BVImageBuffer>& decoded,
            IntRect& photoRect)
{
    ImageIO photo;
    photo.SetCancelFlag(&cancel);
    try {
        photo.LoadReduced(request.fileName, ThumbnailSource::ReadLongerSide(request.boxSize));
    } catch (const ImageIOException& e) {
        // The reason goes to the GUI thread, which must not decode the photo again just
        // to learn it (a crafted photo takes seconds to fail).
        request.state = Result::ReadFailed;
        request.error = UnreadablePhotoText(request.fileName, e);
        return false;
    } catch (...) {
        request.state = Result::ReadFailed;
        return false;
    }
    decoded = photo.pixels;
    photoRect = IntRect(0, 0, photo.UprightWidth(), photo.UprightHeight());
    return true;
}

// The thumbnail source of request: from decoded where given, else read from its file.
Result ReadThumbnailSource(Result request, boost::shared_ptr<BVImageBuffer> decoded, const std::atomic<bool>& cancel)
{
    if (cancel)
        return request;
    IntRect photoRect;
    if (decoded)
        photoRect = decoded->bounds;
    else if (!Decode(request, cancel, decoded, photoRect))
        return request;
    // The loader that went meanwhile waits for this read: reducing would keep it waiting
    // for a thumbnail no one takes.
    if (cancel)
        return request;
    try {
        request.source =
            ThumbnailSource::Reduce(*decoded, DecodedPhotoLayout(*decoded), photoRect, request.boxSize);
        request.state = Result::Ready;
    } catch (...) {
        request.state = Result::ReduceFailed;
    }
    return request;
}

} // namespace

ThumbnailSourceLoader::ThumbnailSourceLoader() = default;

ThumbnailSourceLoader::~ThumbnailSourceLoader()
{
    *cancel = true;
    // Nothing of a read runs on after its loader: a window that goes leaves no work behind
    // that the program's end would take down under it.
    WaitUntilIdle();
}

int ThumbnailSourceLoader::ThreadCount()
{
    return std::max(WorkerPool::Shared().Threads() / 2, 1);
}

bool ThumbnailSourceLoader::HasRoom() const
{
    const auto reading = std::count_if(reads.begin(), reads.end(), [](const Read& read) { return !read.result.Ready(); });
    return reading < ThreadCount();
}

bool ThumbnailSourceLoader::IsReading(int imageId, int boxSize) const
{
    return std::any_of(reads.begin(), reads.end(), [imageId, boxSize](const Read& read) {
        return read.imageId == imageId && read.boxSize == boxSize && !read.result.Ready();
    });
}

void ThumbnailSourceLoader::Request(int imageId, const QString& fileName, int boxSize,
                                    boost::shared_ptr<BVImageBuffer> decoded)
{
    Result request;
    request.imageId = imageId;
    request.fileName = fileName;
    request.boxSize = boxSize;
    // A thread of its own, never a place among the render's workers: a read waits on its
    // thread for the memory ledger to have room, and the preview must not wait behind it.
    // A photo of hundreds of megapixels goes as soon as its thumbnail is made: the read
    // lets go of its pixels before it answers.
    reads.push_back({imageId, boxSize,
                     StartOnThread([request = std::move(request), decoded = std::move(decoded),
                                    stop = cancel]() mutable {
                         return ReadThumbnailSource(std::move(request), std::move(decoded), *stop);
                     })});
}

bool ThumbnailSourceLoader::TakeResult(Result& result)
{
    const auto arrived =
        std::find_if(reads.begin(), reads.end(), [](const Read& read) { return read.result.Ready(); });
    if (arrived == reads.end())
        return false;
    result = arrived->result.Take();
    reads.erase(arrived);
    return true;
}

void ThumbnailSourceLoader::WaitUntilIdle() const
{
    for (const Read& read : reads)
        read.result.Wait();
}

#include "output/batch/RenderAndSaveToDisk.h"

#include <QStringList>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <new>

#include "filters/CreateFilter.h"
#include "memory/JpegWorkingMemory.h"
#include "memory/PixelMemoryPool.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "output/render/RenderWorkNeed.h"
#include "threads/RowProgress.h"
#include "threads/StartOnThread.h"
#include "threads/WaitForRows.h"
#include "threads/WaitServingEvents.h"

namespace {

// One loaded photo as the render gets it: its pixels (reduced when a size was chosen), its
// three rectangles at full size and the scale of the pixels to them.
struct LoadedPhoto {
    boost::shared_ptr<BVImageBuffer> pixels;
    // Which rows of the pixels are decoded, while the photo still decodes; null once whole.
    std::shared_ptr<const RowProgress> rows;
    PixelLayout layout{PixelLayout::AnyColourModel, 0, false, 1, 1, 0};
    IntRect filterRect;
    IntRect imageRect;
    IntRect inputBoundsRect;
    double scale = 1.0;
};

// Reduces the photo's pixels so that its longer side is size pixels; a photo that is no
// larger keeps its pixels untouched: a one-to-one resample would cost a copy and, through
// its tabled kernel, still shift 16-bit samples by a few steps. The rectangles stay at
// full size and the reduction becomes the render's scale, as for the preview: effects
// are sized on the whole photo, so a reduced copy shows the grain, dust and frames of the
// full-size one instead of sizing them anew on a small picture (where the grain would not
// shrink below its smallest size and would come out several times too coarse).
void ReduceToOutputSize(LoadedPhoto& photo, int size)
{
    const IntRect bounds = photo.pixels->bounds;
    const IntRect reduced = RenderWorkNeed::RenderedRect(bounds, size);
    if (reduced == bounds)
        return;
    photo.scale = static_cast<double>(size) / std::max(bounds.Width(), bounds.Height());
    auto pixels = boost::make_shared<BVImageBuffer>(reduced.left, reduced.top, reduced.right, reduced.bottom,
                                                    photo.pixels->bytesPerChannel, photo.pixels->channels);
    ImageResize::ResizeImage(*pixels, photo.layout, *photo.pixels, photo.layout, bounds, reduced,
                             ResizeMethod::LanczosLobe);
    photo.pixels = pixels;
}

// Reduces the photo on a thread of its own while the GUI thread serves its events: from a
// photo of hundreds of megapixels that takes a second. Throws what the reduction threw.
void ReduceBesideEvents(LoadedPhoto& photo, int size)
{
    Pending<void> reduced = StartOnThread([&photo, size] { ReduceToOutputSize(photo, size); });
    WaitServingEvents(reduced, {});
    reduced.Take();
}

// Reduces the photo to the chosen output size once all of it is decoded.
BVResult ReduceDecoded(RenderAndSaveToDiskDelegate* delegate, LoadedPhoto& photo, int size)
{
    if (photo.rows) {
        const BVResult decoded = RowWaitResult(
            WaitForRows(*photo.rows, photo.rows->Rows(), [delegate] { return delegate->IsAborted(); }));
        if (decoded != BVResult::Success)
            return decoded;
        photo.rows.reset();
    }
    ReduceBesideEvents(photo, size);
    return BVResult::Success;
}

// Ends the rendered rows with the render's result however it ends: a write that takes them
// as they finish never waits for rows that will not come.
class RenderedRowsEnd
{
public:
    explicit RenderedRowsEnd(std::shared_ptr<RowProgress> rows) : rows(std::move(rows)) {}
    ~RenderedRowsEnd()
    {
        if (result == BVResult::Success)
            rows->CompleteAll();
        else if (result == BVResult::Aborted)
            rows->Cancel();
        else
            rows->Fail(QStringLiteral("The photo could not be rendered."));
    }
    RenderedRowsEnd(const RenderedRowsEnd&) = delete;
    RenderedRowsEnd& operator=(const RenderedRowsEnd&) = delete;

    BVResult result = BVResult::Failed;

private:
    std::shared_ptr<RowProgress> rows;
};

// The buffer a photo renders into: its own pixels, which nothing needs once they are
// rendered (the write takes the photo's metadata alone), so that a batch holds one
// photo-sized buffer per photo instead of two; a new buffer of their geometry where the
// render cannot write over them.
boost::shared_ptr<BVImageBuffer> RenderDestination(const FullSizeRenderRequest& request, const LoadedPhoto& photo)
{
    if (request.CanRenderOverSource())
        return photo.pixels;
    const IntRect bounds = photo.pixels->bounds;
    return boost::make_shared<BVImageBuffer>(bounds.left, bounds.top, bounds.right, bounds.bottom,
                                             photo.pixels->bytesPerChannel, photo.pixels->channels);
}

// Renders one loaded photo over its own pixels (or into a new buffer of their geometry),
// with every layer its setting asks for or not at all: leftOut tells what it would have
// left out. The rows decoded are rendered while the rest decode, and the rows rendered
// are saved while the rest render where the delegate saves that way.
BVResult RenderPhoto(IHostAdapter* host, RenderAndSaveToDiskDelegate* delegate,
                     const boost::shared_ptr<Filter>& filter, const ImageRecord& record, LoadedPhoto& photo,
                     boost::shared_ptr<BVImageBuffer>& destination, QStringList& leftOut, QString& messages)
{
    // The loop's own allocations (the reduced photo, the destination) end as a render
    // that ran out of memory, reported like one, never as an exception into the dialog.
    try {
        const int size = delegate->GetOutputSize();
        if (size >= 1) {
            const BVResult reduced = ReduceDecoded(delegate, photo, size);
            if (reduced != BVResult::Success)
                return reduced;
        }
    } catch (const std::bad_alloc&) {
        return BVResult::OutOfMemory;
    } catch (...) {
        return BVResult::Failed;
    }
    FullSizeRenderRequest request(record.parameters, photo.layout);
    request.delegate = delegate;
    request.filter = filter;
    request.scale = photo.scale;
    request.threaded = true;
    request.filterRect = photo.filterRect;
    request.inputBoundsRect = photo.inputBoundsRect;
    request.imageRect = photo.imageRect;
    request.randomSeed = record.randomSeed;
    request.mode = FullSizeRenderRequest::OutputMode;
    request.sourceBuffer = photo.pixels;
    request.sourceRows = photo.rows;
    request.fullIntensity = host->IsFlag27();
    request.leftOut = &leftOut;
    request.workShare = delegate->TakeWorkShare();
    std::shared_ptr<RowProgress> renderedRows;
    try {
        destination = RenderDestination(request, photo);
        renderedRows = std::make_shared<RowProgress>(photo.pixels->bounds.Height());
    } catch (const std::bad_alloc&) {
        return BVResult::OutOfMemory;
    } catch (...) {
        return BVResult::Failed;
    }
    request.destinationBuffer = destination;
    request.destinationRows = renderedRows;
    RenderedRowsEnd rowsEnd(renderedRows);
    delegate->StartSavingAsRendered(destination, renderedRows, messages);
    rowsEnd.result = RenderFullSize(request);
    return rowsEnd.result;
}

// Tells the host that a save runs, for as long as it lives or until Ended.
class SaveRuns
{
public:
    explicit SaveRuns(IHostAdapter* host) : host(host)
    {
        if (host)
            host->SaveBegins();
    }
    ~SaveRuns() { Ended(); }
    SaveRuns(const SaveRuns&) = delete;
    SaveRuns& operator=(const SaveRuns&) = delete;

    void Ended()
    {
        if (host)
            host->SaveEnded();
        host = nullptr;
    }

private:
    IHostAdapter* host;
};

} // namespace

BVResult RenderAndSaveToDisk(IHostAdapter* host, RenderAndSaveToDiskDelegate* delegate, QList<int> imageIds,
                             int filterType)
{
    BVResult result = BVResult::Failed;
    boost::shared_ptr<Filter> filter;
    try {
        filter = CreateFilter(filterType);
    } catch (const std::bad_alloc&) {
        return BVResult::OutOfMemory;
    }
    delegate->SetHost(host, imageIds);
    delegate->JudgeWith(filter);
    // Each photo is rendered as it decodes: the render waits for the rows it reads.
    delegate->TakePixelsAsTheyDecode(true);
    // Every photo asks for buffers of the same sizes as the one before it, and the decoder
    // for the same working blocks.
    const PixelMemoryPool::Session memory;
    const JpegWorkingMemory::Session decoderMemory;

    // What the window keeps for the photo it shows would otherwise count against the
    // room each photo of the save is judged by.
    SaveRuns saving(host);

    QStringList files;
    for (int id : imageIds)
        files << host->GetImageRecord(id).fileName;
    if (!delegate->BeginRendering(files))
        return result;

    QString messages;
    for (int i = 0; i < imageIds.size(); ++i) {
        const ImageRecord record = host->GetImageRecord(imageIds.at(i));
        delegate->BeginFile(i, record.fileName, record.parameters);
        LoadedPhoto photo;
        delegate->LoadImage(photo.pixels, messages, photo.layout, photo.filterRect, photo.imageRect,
                            photo.inputBoundsRect);
        boost::shared_ptr<BVImageBuffer> destination;
        QStringList leftOut;
        photo.rows = delegate->DecodedRows();
        if (photo.pixels)
            result = RenderPhoto(host, delegate, filter, record, photo, destination, leftOut, messages);
        else if (delegate->IsAborted())
            // A load the user cancelled ends the batch as a cancelled render does.
            result = BVResult::Aborted;
        else
            continue;
        delegate->SetRenderLeftOut(leftOut);
        delegate->SaveImage(destination, result, messages);
        if (result == BVResult::Aborted)
            break;
    }
    delegate->FinishSaving(messages);
    // The window's photo comes back while the summary shows.
    saving.Ended();
    delegate->EndRendering(messages);
    return result;
}

#include "dialog/core/BatchThumbnailRenderer.h"

#include <boost/make_shared.hpp>

#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "imaging/BVImageBuffer.h"
#include "render/FullSizeRenderRequest.h"
#include "render/IHostAdapter.h"
#include "render/ImageRecord.h"
#include "render/RenderFullSize.h"

namespace {

// A view, not a copy, of an image the render only reads or fills while it runs.
boost::shared_ptr<BVImageBuffer> ViewOf(const BVImageBuffer& buffer)
{
    return boost::make_shared<BVImageBuffer>(buffer);
}

template <typename Mask>
boost::shared_ptr<BVImageBuffer> ViewOfMask(const Mask& mask)
{
    return mask ? ViewOf(mask->buffer) : boost::shared_ptr<BVImageBuffer>();
}

// Clears a flag however the scope is left.
class Busy
{
public:
    explicit Busy(bool& flag) : flag(flag) { flag = true; }
    ~Busy() { flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag;
};

} // namespace

void BatchThumbnailRenderer::RenderNext(MultipleThumbnailsWidget& strip, IHostAdapter& host,
                                        const boost::shared_ptr<Filter>& filter)
{
    if (rendering)
        return;
    const Busy busy(rendering);
    if (RenderArrived(strip, host, filter))
        return;
    const int boxSize = strip.ThumbnailSize();
    while (loader.HasRoom()) {
        const int imageId = strip.TakeNextThumbnailToUpdate();
        if (imageId < 0)
            return;
        const ImageRecord record = host.GetImageRecord(imageId);
        const double scale = ThumbnailSource::CachedScale(record, boxSize);
        if (scale > 0.0) {
            Render(strip, host, filter, imageId, record, scale);
            return;
        }
        if (!loader.IsReading(imageId, boxSize))
            loader.Request(imageId, record.fileName, boxSize);
    }
}

bool BatchThumbnailRenderer::RenderArrived(MultipleThumbnailsWidget& strip, IHostAdapter& host,
                                           const boost::shared_ptr<Filter>& filter)
{
    const int boxSize = strip.ThumbnailSize();
    ThumbnailSourceLoader::Result arrived;
    while (loader.TakeResult(arrived)) {
        // Read for a smaller strip (every item is queued again since), or for a photo that
        // has left the list meanwhile.
        if (arrived.boxSize != boxSize || !host.GetImageIds().contains(arrived.imageId))
            continue;
        ImageRecord record = host.GetImageRecord(arrived.imageId);
        switch (arrived.state) {
        case ThumbnailSourceLoader::Result::Ready:
            arrived.source.StoreIn(record);
            host.SetImageRecord(arrived.imageId, record);
            break;
        case ThumbnailSourceLoader::Result::ReadFailed:
            if (!PrepareThroughHost(host, arrived.imageId, record, boxSize))
                return true;
            break;
        case ThumbnailSourceLoader::Result::ReduceFailed:
            // Rendered from what the record still keeps, when it keeps anything.
            if (!record.scaledImage)
                return true;
            break;
        }
        double scale = ThumbnailSource::CachedScale(record, boxSize);
        if (scale <= 0.0)
            scale = record.scale;
        Render(strip, host, filter, arrived.imageId, record, scale);
        return true;
    }
    return false;
}

bool BatchThumbnailRenderer::PrepareThroughHost(IHostAdapter& host, int imageId, ImageRecord& record, int boxSize)
{
    PixelLayout layout;
    const boost::shared_ptr<BVImageBuffer> pixels = host.LoadFullImage(record.fileName, layout, imageId);
    if (!pixels)
        return false;
    try {
        ThumbnailSource::Reduce(*pixels, layout, boxSize).StoreIn(record);
    } catch (...) {
        // Rendered from what the record still keeps, when it keeps anything.
        if (!record.scaledImage)
            return false;
    }
    host.SetImageRecord(imageId, record);
    return true;
}

void BatchThumbnailRenderer::Render(MultipleThumbnailsWidget& strip, IHostAdapter& host,
                                    const boost::shared_ptr<Filter>& filter, int imageId, const ImageRecord& record,
                                    double scale)
{
    const Image<unsigned char>& source = *record.scaledImage;
    Image<unsigned char> output(record.pixelLayout, source.Bounds());
    FullSizeRenderRequest request(host.GetImageParameters(imageId), record.pixelLayout);
    request.filter = filter;
    request.scale = scale;
    request.threaded = false;
    request.fullIntensity = host.IsFlag27();
    request.filterRect = record.filterRect;
    request.inputBoundsRect = record.inputBoundsRect;
    request.imageRect = record.imageRect;
    request.randomSeed = record.randomSeed;
    request.mode = FullSizeRenderRequest::ThumbnailMode;
    request.sourceBuffer = ViewOf(source.buffer);
    request.destinationBuffer = ViewOf(output.buffer);
    request.selectionMaskBuffer = ViewOfMask(record.scaledMask);
    request.fullSelectionMaskBuffer = ViewOfMask(record.mask);
    // A failed render leaves the output unwritten: the item keeps the picture it shows.
    if (RenderFullSize(request) == BVResult::Success)
        strip.SetThumbnail(imageId, output, true);
}

#include "dialog/core/BatchThumbnailRenderer.h"

#include <algorithm>
#include <cstdlib>

#include "dialog/core/RenderThumbnail.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"

namespace {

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
            loader.Request(imageId, record.fileName, boxSize, host.CurrentPhotoPixels(imageId));
    }
}

bool BatchThumbnailRenderer::RenderArrived(MultipleThumbnailsWidget& strip, IHostAdapter& host,
                                           const boost::shared_ptr<Filter>& filter)
{
    ThumbnailSourceLoader::Result result;
    while (loader.TakeResult(result))
        arrived.push_back(std::move(result));
    // Read for a smaller strip (every item is queued again since), or for a photo that has
    // left the list meanwhile.
    const int boxSize = strip.ThumbnailSize();
    const QList<int> ids = host.GetImageIds();
    arrived.erase(std::remove_if(arrived.begin(), arrived.end(),
                                 [&](const ThumbnailSourceLoader::Result& source) {
                                     return source.boxSize != boxSize || !ids.contains(source.imageId)
                                            || !strip.FindItem(source.imageId);
                                 }),
                  arrived.end());
    if (arrived.empty())
        return false;
    // The strip's own order: the photos nearest the one shown first.
    const int current = strip.currentRow();
    const auto distance = [&](const ThumbnailSourceLoader::Result& source) {
        return std::abs(strip.row(strip.FindItem(source.imageId)) - current);
    };
    const auto nearest = std::min_element(arrived.begin(), arrived.end(), [&](const auto& a, const auto& b) {
        return distance(a) < distance(b);
    });
    const ThumbnailSourceLoader::Result chosen = std::move(*nearest);
    arrived.erase(nearest);

    ImageRecord record = host.GetImageRecord(chosen.imageId);
    switch (chosen.state) {
    case ThumbnailSourceLoader::Result::Ready:
        chosen.source.StoreIn(record);
        host.SetImageRecord(chosen.imageId, record);
        break;
    case ThumbnailSourceLoader::Result::ReadFailed:
        // A reader that said why drops the photo at once; anything else (memory running
        // short while several photos were read at once, say) is tried again through the host.
        if (!chosen.error.isEmpty()) {
            host.DropUnreadableImage(chosen.imageId, record.fileName, chosen.error);
            return true;
        }
        if (!PrepareThroughHost(host, chosen.imageId, record, boxSize)) {
            strip.KeepPicture(chosen.imageId);
            return true;
        }
        break;
    case ThumbnailSourceLoader::Result::ReduceFailed:
        // Rendered from what the record still keeps, when it keeps anything.
        if (!record.scaledImage) {
            strip.KeepPicture(chosen.imageId);
            return true;
        }
        break;
    }
    double scale = ThumbnailSource::CachedScale(record, boxSize);
    if (scale <= 0.0)
        scale = record.scale;
    Render(strip, host, filter, chosen.imageId, record, scale);
    return true;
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
    Image<unsigned char> output(record.pixelLayout, record.scaledImage->Bounds());
    // A failed render leaves the output unwritten: the item keeps the picture it shows.
    if (RenderThumbnail(record, host.GetImageParameters(imageId), filter, scale, host.IsFlag27(), output)
        == BVResult::Success)
        strip.SetThumbnail(imageId, output, true);
    else
        strip.KeepPicture(imageId);
}

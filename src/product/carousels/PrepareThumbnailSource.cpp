#include "product/carousels/PrepareThumbnailSource.h"

#include <boost/make_shared.hpp>

#include "dialog/strip/FitRectToBox.h"
#include "imaging/model/BVResult.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"

namespace {

// Keeps image when it already covers rect; otherwise a new one over rect.
template <typename Picture, typename... Layout>
void EnsureCovers(boost::shared_ptr<Picture>& image, const IntRect& rect, const Layout&... layout)
{
    if (!image || image->Bounds() != rect)
        image = boost::make_shared<Picture>(layout..., rect);
}

} // namespace

bool PrepareThumbnailSource(IHostAdapter& host, const QSize& box, ImageRecord& record)
{
    const int index = host.GetCurrentImageIndex();
    if (index == -1)
        return false;
    // The host's record may share the photo strip's own scaled copy and masks: those are
    // never written here. Only the images this record made before are reused.
    ImageRecord previous = record;
    record = host.GetImageRecord(index);
    record.scaledImage = previous.scaledImage;
    record.scaledMask = previous.scaledMask;
    record.mask = previous.mask;
    record.pixelLayout = host.GetPixelLayout(nullptr);
    record.filterRect = host.GetFilterRect();
    record.inputBoundsRect = host.GetInputBoundsRect();
    record.imageRect = host.GetImageRect();

    IntRect fitted;
    FitRectToBox(record.filterRect, 0.9, 1.0, box, fitted, record.scale);
    EnsureCovers(record.scaledImage, fitted, record.pixelLayout);
    host.GetScaledImage(*record.scaledImage, IntPoint(fitted.Width(), fitted.Height()), 2);

    if (host.HasSelection()) {
        EnsureCovers(record.scaledMask, fitted);
        host.GetSelectionMaskTile(record.scaledMask.get(), IntPoint(fitted.Width(), fitted.Height()));
        EnsureCovers(record.mask, record.inputBoundsRect);
        host.GetSelectionMask(record.inputBoundsRect, record.mask->buffer);
    } else {
        record.scaledMask.reset();
        record.mask.reset();
    }
    return true;
}

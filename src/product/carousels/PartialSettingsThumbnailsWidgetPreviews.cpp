// The carousels' preset previews: placeholders until rendered, then the current photo with
// the neutral parameters and one preset, one preview per redraw tick.

#include <QTreeWidgetItem>
#include <boost/make_shared.hpp>

#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/strip/PlaceholderPicture.h"
#include "imaging/BVImageBuffer.h"
#include "imaging/BVResult.h"
#include "output/FullSizeRenderRequest.h"
#include "output/IHostAdapter.h"
#include "output/RenderFullSize.h"
#include "product/carousels/LoadFactorySettingInto.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "product/carousels/PrepareThumbnailSource.h"

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int CarouselCount = 3;
// The host's scaling method for previews.
constexpr int ScaleSmoothly = 2;

// A view, not a copy, of a buffer the render reads or fills while it runs.
boost::shared_ptr<BVImageBuffer> ViewOf(const BVImageBuffer& buffer)
{
    return boost::make_shared<BVImageBuffer>(buffer);
}

template <typename Mask>
boost::shared_ptr<BVImageBuffer> ViewOfMask(const Mask& mask)
{
    return mask ? ViewOf(mask->buffer) : boost::shared_ptr<BVImageBuffer>();
}

} // namespace

boost::shared_ptr<Image<unsigned char>> PartialSettingsThumbnailsWidget::Placeholder(const CarouselEntry& entry) const
{
    return PlaceholderPicture(placeholderImage ? *placeholderImage : QImage(), entry.list->ThumbnailSize());
}

void PartialSettingsThumbnailsWidget::FillCarousel(CarouselEntry& entry)
{
    if (!entry.category)
        return;
    const int row = entry.list->currentRow();
    const QSignalBlocker quiet(entry.list);
    entry.list->clear();
    entry.list->pendingItems.clear();
    const boost::shared_ptr<Image<unsigned char>> placeholder = Placeholder(entry);
    for (const int child : qAsConst(entry.presetOrder)) {
        const QTreeWidgetItem* preset = entry.category->child(child);
        entry.list->AddThumbnail(child, *placeholder, preset->text(0), preset->toolTip(0));
    }
    // Filling leaves nothing to render until a photo is prepared.
    entry.list->pendingItems.clear();
    if (row >= 0 && row < entry.list->count()) {
        entry.list->setCurrentRow(row);
        entry.list->scrollToItem(entry.list->item(row));
    }
}

void PartialSettingsThumbnailsWidget::ResetCarouselThumbnails(CarouselEntry& entry)
{
    if (!entry.category)
        return;
    const boost::shared_ptr<Image<unsigned char>> placeholder = Placeholder(entry);
    for (const int child : qAsConst(entry.presetOrder))
        entry.list->SetThumbnail(child, *placeholder, false);
}

void PartialSettingsThumbnailsWidget::RefreshThumbnails()
{
    if (!host || host->GetImageCount() == 0) {
        for (CarouselEntry& entry : carousels)
            FillCarousel(entry);
        return;
    }
    const int box = carousels[0].list->ThumbnailSize();
    PrepareThumbnailSource(*host, QSize(box, box), thumbnailSource);
    for (CarouselEntry& entry : carousels) {
        if (!entry.category)
            continue;
        ResetCarouselThumbnails(entry);
        entry.list->InvalidateAllThumbnails();
    }
}

void PartialSettingsThumbnailsWidget::MaximumItemSizeChanged(int)
{
    RefreshThumbnails();
}

bool PartialSettingsThumbnailsWidget::RenderNextThumbnail()
{
    for (int k = 0; k < CarouselCount; ++k) {
        const int c = (k + nextCarouselToRender) % CarouselCount;
        CarouselEntry& entry = carousels[c];
        const int child = entry.list->TakeNextThumbnailToUpdate();
        if (!entry.category || child < 0 || child >= entry.category->childCount())
            continue;
        nextCarouselToRender = (c + 1) % CarouselCount;
        RenderPreview(entry, child);
        return true;
    }
    return false;
}

// Renders through the same full-size path as the saved photos, from the small prepared
// copy at its scale, on this thread: one preview is small enough for a redraw tick.
void PartialSettingsThumbnailsWidget::RenderPreview(CarouselEntry& entry, int childIndex)
{
    const QTreeWidgetItem* preset = entry.category->child(childIndex);
    if (!preset || preset->childCount() > 0 || !thumbnailSource.scaledImage || !host)
        return;
    ParameterMap parameters = neutralParameters;
    LoadFactorySettingInto(preset->data(0, PathRole).toString(), parameters);
    const Image<unsigned char>& source = *thumbnailSource.scaledImage;
    Image<unsigned char> output(thumbnailSource.pixelLayout, source.Bounds());
    FullSizeRenderRequest request(parameters, thumbnailSource.pixelLayout);
    request.filter = thumbnailFilter;
    request.scale = thumbnailSource.scale;
    request.threaded = false;
    request.fullIntensity = host->IsFlag27();
    request.filterRect = thumbnailSource.filterRect;
    request.inputBoundsRect = thumbnailSource.inputBoundsRect;
    request.imageRect = thumbnailSource.imageRect;
    request.randomSeed = thumbnailSource.randomSeed;
    request.mode = FullSizeRenderRequest::ThumbnailMode;
    request.sourceBuffer = ViewOf(source.buffer);
    request.destinationBuffer = ViewOf(output.buffer);
    request.selectionMaskBuffer = ViewOfMask(thumbnailSource.scaledMask);
    request.fullSelectionMaskBuffer = ViewOfMask(thumbnailSource.mask);
    // A failed render still replaces the placeholder with whatever the output holds.
    RenderFullSize(request);
    entry.list->SetThumbnail(childIndex, output, true);
}

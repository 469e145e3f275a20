// The carousels' preset previews: placeholders until rendered, then the current photo with
// the neutral parameters and one preset, one preview per redraw tick.

#include <QTreeWidgetItem>

#include "dialog/core/RenderThumbnail.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/strip/PlaceholderPicture.h"
#include "output/host/IHostAdapter.h"
#include "product/carousels/LoadFactorySettingInto.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "product/carousels/PrepareThumbnailSource.h"

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int CarouselCount = 3;
// The host's scaling method for previews.
constexpr int ScaleSmoothly = 2;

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
    entry.list->ClearQueue();
    const boost::shared_ptr<Image<unsigned char>> placeholder = Placeholder(entry);
    for (const int child : qAsConst(entry.presetOrder)) {
        const QTreeWidgetItem* preset = entry.category->child(child);
        entry.list->AddThumbnail(child, *placeholder, preset->text(0), preset->toolTip(0));
    }
    // Filling leaves nothing to render until a photo is prepared.
    entry.list->ClearQueue();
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
        if (!entry.category || child < 0 || child >= entry.category->childCount()) {
            entry.list->KeepPicture(child);
            continue;
        }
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
    if (!preset || preset->childCount() > 0 || !thumbnailSource.scaledImage || !host) {
        entry.list->KeepPicture(childIndex);
        return;
    }
    ParameterMap parameters = neutralParameters;
    LoadFactorySettingInto(preset->data(0, PathRole).toString(), parameters);
    Image<unsigned char> output(thumbnailSource.pixelLayout, thumbnailSource.scaledImage->Bounds());
    // A failed render still replaces the placeholder with whatever the output holds.
    RenderThumbnail(thumbnailSource, parameters, thumbnailFilter, thumbnailSource.scale, host->IsFlag27(), output);
    entry.list->SetThumbnail(childIndex, output, true);
}

// The filter dialog's photo strip: taking in the host's photos and rendering their
// thumbnails, each photo with its own parameters.

#include <QFileInfo>

#include "bridge/GeneralFilter.h"
#include "dialog/core/BatchThumbnailRenderer.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/strip/PlaceholderPicture.h"
#include "filters/CreateFilter.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"

namespace {

// The photo strip's pictures are at least twice this.
constexpr int StripBaseSize = 50;

} // namespace

void FilterDialog::CreateThumbnailsWidget()
{
    thumbnailStrip = new MultipleThumbnailsWidget(this, StripBaseSize, 0.0f, Qt::Horizontal, false, 0.0f, false);
    thumbnailStrip->setToolTip(
        tr("Select the photo to process. Use the %1 and Shift keys to select multiple photos.").arg(tr("Ctrl")));
    connect(thumbnailStrip, &MultipleThumbnailsWidget::CurrentItemChangedSignal, this,
            &FilterDialog::UpdateForNewImage);
    connect(thumbnailStrip, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this,
            &FilterDialog::MaximumItemSizeChanged);
    thumbnailFilter = CreateFilter(CurrentGeneralFilter->filter->filterType);
    batchThumbnails = std::make_unique<BatchThumbnailRenderer>();
}

void FilterDialog::GetThumbnailParameters(QMap<int, QVariant>& parameters)
{
    parameters = CurrentParameters();
}

void FilterDialog::filesAdded(QList<int> ids)
{
    if (!thumbnailStrip)
        return;
    IHostAdapter* host = Host();
    const auto placeholder = PlaceholderPicture(*placeholderImage, thumbnailStrip->ThumbnailSize());
    for (int id : ids) {
        ImageRecord record = host->GetImageRecord(id);
        if (record.parameters.isEmpty()) {
            GetThumbnailParameters(record.parameters);
            host->SetImageRecord(id, record);
        }
        const QString name = QFileInfo(record.fileName).fileName();
        thumbnailStrip->AddThumbnail(id, *placeholder, name, name);
    }
    ShowFirstLoadable(ids);
}

void FilterDialog::filesListedAlready(QList<int> ids)
{
    if (!thumbnailStrip || ids.isEmpty())
        return;
    const QListWidgetItem* item = thumbnailStrip->FindItem(ids.first());
    if (!item)
        return;
    // The photo shown already is only selected: loaded again, it would lose its zoom.
    const int row = thumbnailStrip->row(item);
    thumbnailStrip->SelectRow(row, QItemSelectionModel::ClearAndSelect, row != thumbnailStrip->currentRow(), true,
                              true);
}

void FilterDialog::ShowFirstLoadable(QList<int> ids)
{
    // The first new photo that loads is shown. One that fails is dropped by the host, and
    // the photo shown before stays: it is the one to go back to, whatever its id.
    if (ids.isEmpty())
        return;
    const int id = ids.takeFirst();
    afterNextImageChange = [this, id, ids] {
        IHostAdapter* host = Host();
        const int shown = host->GetCurrentImageIndex();
        if (shown == id) {
            if (QListWidgetItem* item = thumbnailStrip->FindItem(id))
                thumbnailStrip->SelectRow(thumbnailStrip->row(item), QItemSelectionModel::ClearAndSelect, false,
                                          false, false);
            return;
        }
        if (!host->GetImageIds().contains(shown))
            ShowFirstLoadable(ids);
    };
    UpdateForNewImage(Host()->GetCurrentImageIndex(), id);
}

void FilterDialog::RenderNextThumbnail()
{
    RenderThumbnail();
}

void FilterDialog::RenderThumbnail()
{
    if (!thumbnailStrip || !batchThumbnails || !Host()->IsStandalone())
        return;
    batchThumbnails->RenderNext(*thumbnailStrip, *Host(), thumbnailFilter);
}

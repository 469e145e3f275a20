// The product window's photos: adding them through the file chooser and by drops, removing
// them, and choosing which are selected.

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "application/HostDialogService.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "output/IHostAdapter.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/ProductWindowSettings.h"
#include "product/intake/CollectDroppedPhotos.h"

void OmbrelDialog::AddFiles()
{
    const QString folder = QSettings().value(QLatin1String(ProductWindowSettings::BrowseFolder)).toString();
    const QStringList files = HostDialogService::Current().GetOpenFileNames(
        this, QStringLiteral("Open File"), folder, QStringLiteral("JPEG Images(*.jpg *.jpeg)"));
    if (files.isEmpty())
        return;
    QSettings().setValue(QLatin1String(ProductWindowSettings::BrowseFolder), QFileInfo(files.first()).absolutePath());
    Host()->AddFiles(files);
}

void OmbrelDialog::processAddedUrls(QList<QUrl> urls)
{
    const QStringList photos = CollectDroppedPhotos(urls);
    if (!photos.isEmpty())
        Host()->AddFiles(photos);
}

void OmbrelDialog::RemoveSelectedFiles()
{
    Host()->RemoveImages(thumbnailStrip->GetSelectedImageIndexes());
}

void OmbrelDialog::OnBatchSelectDeselectToggled(bool)
{
    // One photo selected: all of them; otherwise back to the current one alone.
    if (thumbnailStrip->selectedItems().size() == 1)
        thumbnailStrip->SetAllSelected(true);
    else
        thumbnailStrip->SelectCurrentOnly();
}

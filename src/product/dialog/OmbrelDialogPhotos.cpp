// The product window's photos: adding them through the file chooser and by drops, removing
// them, and choosing which are selected.

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/intake/PhotoSearchReport.h"
#include "application/intake/PhotoSearchRun.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "output/IHostAdapter.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/ProductWindowSettings.h"
#include "product/intake/DroppedPaths.h"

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
    const QStringList paths = DroppedPaths(urls);
    if (paths.isEmpty())
        return;
    if (!droppedPhotoSearch) {
        droppedPhotoSearch = new PhotoSearchRun(this);
        droppedPhotoSearch->SetProgressParent([this] { return this; });
        connect(droppedPhotoSearch, &PhotoSearchRun::Finished, this, &OmbrelDialog::OnDroppedPhotosFound);
    }
    droppedPhotoSearch->Start(paths);
}

void OmbrelDialog::OnDroppedPhotosFound(const PhotoSearchResult& result)
{
    if (!result.photos.isEmpty())
        Host()->AddFiles(result.photos);
    const QString report = PhotoSearchReport(result);
    if (!report.isEmpty())
        HostDialogService::Current().ShowWarning(this, BaseGraphicsApplication::ProductName(), report);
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

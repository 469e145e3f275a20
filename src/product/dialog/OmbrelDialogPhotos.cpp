// The product window's photos: adding them through the file chooser and by drops, removing
// them, and choosing which are selected.

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/intake/PhotoFileDialogFilter.h"
#include "application/intake/PhotoSearchReport.h"
#include "application/intake/PhotoSearchRun.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/ProductWindowSettings.h"
#include "product/intake/DroppedPaths.h"

void OmbrelDialog::AddFiles()
{
    // The double exposure chooser reads and writes this same key, so either chooser opens in the
    // folder last used by the other.
    const QString folder = QSettings().value(QLatin1String(ProductWindowSettings::BrowseFolder)).toString();
    const QStringList files = HostDialogService::Current().GetOpenFileNames(
        this, QStringLiteral("Open File"), folder, PhotoFileDialogFilter());
    // A cancelled choice returns here, before the stored folder is overwritten.
    if (files.isEmpty())
        return;
    QSettings().setValue(QLatin1String(ProductWindowSettings::BrowseFolder), QFileInfo(files.first()).absolutePath());
    Host()->AddFiles(files);
}

// Only starts the search; the photos it finds reach the host later, through OnDroppedPhotosFound.
void OmbrelDialog::processAddedUrls(QList<QUrl> urls)
{
    const QStringList paths = DroppedPaths(urls);
    if (paths.isEmpty())
        return;
    // Made at the first drop and kept for later ones, with this window as its parent. Connecting
    // inside this branch keeps it to one connection; a second one would add each drop's photos
    // twice.
    if (!droppedPhotoSearch) {
        droppedPhotoSearch = new PhotoSearchRun(this);
        droppedPhotoSearch->SetProgressParent([this] { return this; });
        connect(droppedPhotoSearch, &PhotoSearchRun::Finished, this, &OmbrelDialog::OnDroppedPhotosFound);
    }
    droppedPhotoSearch->Start(paths);
}

void OmbrelDialog::OnDroppedPhotosFound(const PhotoSearchResult& result)
{
    // A search can both find photos and have something to report, so the two checks are
    // independent: what was found is added even when a warning follows.
    if (!result.photos.isEmpty())
        Host()->AddFiles(result.photos);
    const QString report = PhotoSearchReport(result);
    if (!report.isEmpty())
        HostDialogService::Current().ShowWarning(this, BaseGraphicsApplication::ProductName(), report);
}

void OmbrelDialog::RemoveSelectedFiles()
{
    // The ids are read once, so the photos the user was asked about are exactly those removed. The
    // records of changed and saved photos stay as they are here; PhotosLeft clears them.
    const QList<int> ids = thumbnailStrip->GetSelectedImageIndexes();
    if (ids.isEmpty() || !MayRemovePhotos(ids))
        return;
    Host()->RemoveImages(ids);
}

void OmbrelDialog::PhotosLeft(QList<int> ids)
{
    for (const int id : ids) {
        changedPhotos.remove(id);
        savedPhotos.remove(id);
    }
    // Removing the last photos not saved (or dropping one that could not be read) leaves
    // nothing for closing to ask about.
    if (UnsavedPhotoCount() == 0) {
        unsavedChanges = false;
        valuesChanged = false;
    }
    UpdatePhotoControls();
}

bool OmbrelDialog::MayRemovePhotos(const QList<int>& ids)
{
    // Saved and untouched photos go at once: only the user's own changes are lost.
    QStringList changed;
    // RunOutputDialog takes a photo out of changedPhotos once it is saved, so one changed and then
    // saved is not listed here.
    for (const int id : ids) {
        if (changedPhotos.contains(id))
            changed << QFileInfo(Host()->GetImageRecord(id).fileName).fileName();
    }
    if (changed.isEmpty())
        return true;
    QString question;
    // With one id and a non-empty list, the changed photo is the one being removed. Removing three
    // photos of which two changed reaches the last branch and asks about "2 of the 3".
    if (ids.size() == 1)
        question = tr("'%1' has changes that have not been saved. Remove it and discard them?").arg(changed.first());
    else if (changed.size() == 1)
        question = tr("'%1', one of the %2 photos to remove, has changes that have not been saved. Remove the "
                      "photos and discard them?")
                       .arg(changed.first())
                       .arg(ids.size());
    else
        question = tr("%1 of the %2 photos to remove have changes that have not been saved. Remove the photos and "
                      "discard them?")
                       .arg(changed.size())
                       .arg(ids.size());
    // Any answer but Discard keeps all the photos, the unchanged ones included.
    return HostDialogService::Current().AskWarning(this, BaseGraphicsApplication::ProductName(), question,
                                                   QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Discard;
}

// The selection decides, not the button's state: with one photo selected all become selected, with
// none or three only the current one stays.
void OmbrelDialog::OnBatchSelectDeselectToggled(bool)
{
    // One photo selected: all of them; otherwise back to the current one alone.
    if (thumbnailStrip->selectedItems().size() == 1)
        thumbnailStrip->SetAllSelected(true);
    else
        thumbnailStrip->SelectCurrentOnly();
}

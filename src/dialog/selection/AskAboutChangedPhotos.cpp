/*
 * Settles what happens to photos whose files changed or vanished before a batch runs, and returns
 * whether the batch should go on. The batch supplies both lists as positions, the user is asked at
 * most one question, and the answer is written back by leaving photos out or accepting their
 * present files. Whenever the result is false, the batch has been left as it was.
 */
#include "dialog/selection/AskAboutChangedPhotos.h"

#include <QCoreApplication>

#include "application/HostDialogService.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "platform/DisplayPath.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("AskAboutChangedPhotos", text);
}

// The sentences that name the action, whole, so that each reads right in any language.
struct Wording
{
    QString goneCannot;
    QString otherPhotos;
    QString changedOnly;
    QString changedAndGone;
};

Wording WordingFor(ChangedPhotosAction action)
{
    // Any action other than Upload gets the wording for saving.
    if (action == ChangedPhotosAction::Upload)
        return {Text("The files of these photos are gone since they were added (moved, renamed or deleted), so they "
                     "cannot be uploaded:\n\n%1"),
                Text("\n\nUpload the other photos?"),
                Text("\n\nUpload them from their files as they are now? No leaves them out of this upload."),
                Text("\n\nUpload the changed photos from their files as they are now? No leaves them out of this "
                     "upload; the photos that are gone are left out either way.")};
    return {Text("The files of these photos are gone since they were added (moved, renamed or deleted), so they "
                 "cannot be saved:\n\n%1"),
            Text("\n\nSave the other photos?"),
            Text("\n\nSave them from their files as they are now? No leaves them out of this save."),
            Text("\n\nSave the changed photos from their files as they are now? No leaves them out of this save; the "
                 "photos that are gone are left out either way.")};
}

} // namespace

bool AskAboutChangedPhotos(QWidget* parent, RenderAndSaveToDiskDelegate& batch, const QStringList& files,
                           ChangedPhotosAction action)
{
    const QList<int> changed = batch.ChangedPhotos();
    const QList<int> gone = batch.GonePhotos();
    if (changed.isEmpty() && gone.isEmpty())
        return true;
    // Places index into files, so files must be in the batch's own order: places 0 and 2 list the
    // first and third paths, one per line.
    const auto listed = [&files](const QList<int>& places) {
        QStringList photos;
        for (const int place : places)
            photos << DisplayPath(files.at(place));
        return photos.join(QLatin1Char('\n'));
    };
    const Wording words = WordingFor(action);
    const QString title = Text("Photos Changed on Disk");
    // Built even when nothing is gone; the branches below use it only when gone has entries.
    const QString goneText = words.goneCannot.arg(listed(gone));
    HostDialogService& dialogs = HostDialogService::Current();
    // With every photo gone there is nothing to choose, so this is a plain warning instead of a
    // question.
    if (changed.isEmpty() && gone.size() == files.size()) {
        dialogs.ShowWarning(parent, title, goneText);
        return false;
    }
    if (changed.isEmpty()) {
        const bool goOn = dialogs.AskWarning(parent, title, goneText + words.otherPhotos,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                          == QMessageBox::Yes;
        // Here No stops the whole batch, since leaving out the gone photos is the only way to
        // continue.
        if (goOn)
            batch.LeaveOut(gone);
        return goOn;
    }
    // Both kinds in one question, asked once before any photo is read.
    QString question =
        Text("The files of these photos have changed since they were added: another program, or an earlier save in "
             "their place, has written over them. The strip and the preview still show them as they were.\n\n%1")
            .arg(listed(changed));
    // The closing sentence depends on gone: when it is empty, only the changed photos are
    // mentioned; otherwise the list of gone photos comes between the two parts.
    question += gone.isEmpty() ? words.changedOnly : QStringLiteral("\n\n") + goneText + words.changedAndGone;
    // No means going on without the changed photos, so stopping needs a Cancel button of its own.
    const QMessageBox::StandardButton answer = dialogs.AskWarning(
        parent, title, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        batch.TakeFilesAsTheyAreNow(changed);
    else if (answer == QMessageBox::No)
        batch.LeaveOut(changed);
    else
        return false;
    // Reached after both Yes and No, because a vanished file cannot be read whatever was decided
    // about the changed ones.
    batch.LeaveOut(gone);
    return true;
}

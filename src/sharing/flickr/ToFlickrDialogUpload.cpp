// The upload run: the chosen photos are rendered one after another into a private
// temporary folder, and each is uploaded as soon as it is written while the next renders.
// When every photo has been rendered and every upload answered, the uploaded photos go
// into the photoset and the group pool. Every call's outcome is checked; failures are
// collected for the run's last words in the dialog, and the run ends in every case.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "bridge/GeneralFilter.h"
#include "dialog/selection/OutputDialogParts.h"
#include "dialog/selection/SelectingFiles.h"
#include "dialog/selection/UploadOutcome.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/host/IHostAdapter.h"
#include "sharing/flickr/FlickrPhotoTags.h"
#include "sharing/flickr/QtFlickr.h"
#include "sharing/flickr/ToFlickrDialog.h"

namespace {

// The service's arguments are passed as strings, so a check box travels as "1" or "0".
QString Flag(const QCheckBox* check)
{
    return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void ToFlickrDialog::ProcessAndUpload()
{
    failures.Clear();
    photoPlaces.clear();
    rendersFinished = uploadsFinished = 0;
    cancelRequested = false;
    // These resets come before AdoptListedPhotoset below, which may set createSetRequest and
    // photoSetId again for a set that already exists.
    addToSetRequest = createSetRequest = uploadRequest = NoRequest;
    photoSetId.clear();
    // The name is fixed here for the whole run, so a later edit of the combo box cannot send some
    // photos to another set.
    runPhotoSetName = photoSetCombo->currentText().trimmed();
    photoSetCombo->setEditText(runPhotoSetName);
    AdoptListedPhotoset();

    uploadFolder.reset(new PrivateUploadFolder);
    if (!uploadFolder->IsValid())
        failures.AddAboutRun(tr("Could not make a private temporary folder for the photos.\n"));
    IHostAdapter* host = CurrentHost();
    // Without a host the list is empty; otherwise the radio button decides between all of the
    // host's images and the ones selected.
    const QList<int> ids =
        !host ? QList<int>() : photoChoice->allRadio->isChecked() ? host->GetImageIds() : selectedIds;
    BeginCounting(ids.size());
    if (host && uploadFolder->IsValid())
        RenderAndSaveToDisk(host, this, ids, CurrentGeneralFilter->filter->filterType);
    else
        RunBegins(); // nothing to render: the run ends at once, with its failure
    if (RunDeclined())
        return;
    // The last upload may have been answered before this flag was set, and its own check then
    // returned early. The call below makes the check again, so the run still moves on when no
    // further answer will come.
    renderingDone = true;
    EndUploadingWhenDone();
}

void ToFlickrDialog::RunBegins()
{
    seeOthersLabel->show();
    waitLabel->show();
    uploadButton->setEnabled(false);
    // A sign-in started during the run would enable Upload again, and a second run would
    // replace the folder this one renders into.
    changeButton->setEnabled(false);
    // Makes Cancel the button that Enter presses while Upload is disabled.
    cancelButton->setDefault(true);
}

void ToFlickrDialog::BeginFile(int index, const QString& path, const ParameterMap& parameters)
{
    RenderAndSaveToDiskDelegate::BeginFile(index, path, parameters);
    // Remade for each photo before it is rendered; UploadOf reads it when that photo has been
    // saved.
    photoTags = FlickrPhotoTags(parameters);
    // A folder of its own keeps the photo's name, which becomes its title on the service.
    outputFolder = uploadFolder->NewSubfolder();
}

RenderAndSaveToDiskDelegate::SaveOutcome ToFlickrDialog::SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered,
                                                                   BVResult result, QString& messages)
{
    const SaveOutcome saved = SaveWhole(rendered, result, messages);
    const bool written = saved == SaveOutcome::Written;
    // A photo that failed to save, or was saved after a cancel, is not queued, but it still counts
    // as a finished render below.
    if (written && !cancelRequested) {
        uploadQueue.append(UploadOf(currentOutputPath));
        // The output path is the key until the service gives the photo an id; uploadPhotoDone then
        // adds the same name under that id.
        photoNames.insert(currentOutputPath, QFileInfo(currentInputPath).fileName());
        photoPlaces.insert(currentOutputPath, currentIndex);
        UploadNextPhoto();
    }
    ++rendersFinished;
    SetProgress(0.0);
    return saved;
}

// Copies the dialog's tags and visibility settings as they stand when the photo is queued. It has
// to run before the next BeginFile, which replaces photoTags.
QtfUploadPhoto ToFlickrDialog::UploadOf(const QString& file) const
{
    QString tags = tagsEdit->text();
    if (autoTagCheck->isChecked())
        tags += ' ' + photoTags;
    QtfUploadPhoto photo;
    photo.file = file;
    photo.arguments.insert(QStringLiteral("tags"), tags);
    photo.arguments.insert(QStringLiteral("is_public"), Flag(publicCheck));
    photo.arguments.insert(QStringLiteral("is_family"), Flag(familyCheck));
    photo.arguments.insert(QStringLiteral("is_friend"), Flag(friendsCheck));
    return photo;
}

bool ToFlickrDialog::ShowsRunProgress() const
{
    // Organizing the photos into their set and group takes the bar after the transfers.
    return !organizing && !done;
}

void ToFlickrDialog::EndRendering(QString& messages)
{
    // Photos that could not be loaded, rendered or written belong in the report too.
    UploadDelegate::EndRendering(messages);
}

void ToFlickrDialog::UploadNextPhoto()
{
    // One upload runs at a time. SaveImage calls this after each written photo and uploadPhotoDone
    // after each answer, so whichever comes when the line is free starts the next transfer.
    if (uploadQueue.isEmpty() || uploadRequest != NoRequest || cancelRequested)
        return;
    const QtfUploadPhoto photo = uploadQueue.takeFirst();
    currentUploadFile = photo.file;
    // The second argument names what to read from the reply: the text of the photoid element,
    // which uploadPhotoDone looks up.
    uploadRequest = flickr->Upload(photo, {{QStringLiteral("photoid"), QString()}}, nullptr);
}

void ToFlickrDialog::uploadUpdateSlot(int percent)
{
    // The divisor is a double, so 45 becomes 0.45; whole-number division would give 0 until the
    // transfer reached 100.
    SetProgress(percent / 100.0);
}

QString ToFlickrDialog::PhotoName(const QString& photoId) const
{
    // An id with no recorded name stands for itself in the message.
    return photoNames.value(photoId, photoId);
}

void ToFlickrDialog::uploadPhotoDone(const QtfError& err, const QtfResponse& data)
{
    const QString name = photoNames.value(currentUploadFile, QFileInfo(currentUploadFile).fileName());
    // An id of white space alone becomes empty here and is reported as a failure, even though the
    // call itself succeeded.
    const QString photoId = data.value(QStringLiteral("photoid")).text.trimmed();
    const int place = photoPlaces.value(currentUploadFile);
    if (err.Failed())
        failures.Add(place, tr("Failed to upload photo %1. %2\n").arg(name, err.message));
    else if (photoId.isEmpty())
        failures.Add(place, tr("Failed to upload photo %1. %2\n").arg(name, tr("The service returned no photo id.")));
    else {
        CountAccepted();
        photoNames.insert(photoId, name);
        // A group box that is checked but hidden does not count.
        if (groupCheck->isVisible() && groupCheck->isChecked())
            groupQueue.append(photoId);
        // With an id this only queues the photo; nothing is sent to the set before
        // EndUploadingWhenDone starts the organizing.
        AddToPhotoSet(photoId);
    }
    ++uploadsFinished;
    SetProgress(0.0);
    // The temporary copy goes once its upload is answered, failed or not, and must go before
    // currentUploadFile is cleared.
    QFile::remove(currentUploadFile);
    // Cleared before UploadNextPhoto, which returns at once while a request is set.
    uploadRequest = NoRequest;
    currentUploadFile.clear();
    UploadNextPhoto();
    EndUploadingWhenDone();
}

void ToFlickrDialog::EndUploadingWhenDone()
{
    // An empty queue is not enough: the photo being sent has already left it, so uploadRequest is
    // checked too. The organizing and done flags keep a later call from starting the last stage
    // twice.
    if (!renderingDone || organizing || done || cancelRequested || uploadRequest != NoRequest || !uploadQueue.isEmpty())
        return;
    if (setQueue.isEmpty() && groupQueue.isEmpty()) {
        ShowAllDone();
        return;
    }
    organizing = true;
    progressBar->setFormat(tr("Organizing %p%"));
    // One step for each photo and destination: three photos going into both a set and the group
    // make six steps.
    progressBar->setRange(0, setQueue.size() + groupQueue.size());
    progressBar->setValue(0);
    // The set and the group each run their own chain of calls, one at a time within each; the
    // answer to a call starts the next.
    AddToPhotoSet(QString());
    AddToOurGroup();
}

void ToFlickrDialog::AdoptListedPhotoset()
{
    // Only an item that came with the service's list names an existing set.
    const int existing = photoSetCombo->findText(runPhotoSetName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (existing < 0 || photoSetCombo->itemData(existing).toString().isEmpty())
        return;
    // Any value other than NoRequest makes AddToPhotoSet skip the creation; with photoSetId filled
    // in, it adds photos straight away.
    createSetRequest = ExistingPhotoset;
    photoSetId = photoSetCombo->itemData(existing).toString();
}

// Works in two ways: with a photo id it queues the photo, with an empty one it sends the next call
// for the queue. An empty set name turns both off.
void ToFlickrDialog::AddToPhotoSet(const QString& photoId)
{
    const QString& setName = runPhotoSetName;
    if (setName.isEmpty() || cancelRequested)
        return;
    if (!photoId.isEmpty()) {
        setQueue.append(photoId);
        return;
    }
    if (setQueue.isEmpty() || setCallInFlight)
        return;
    // A new set is created with the first queued photo as its primary one, so that photo needs no
    // addPhoto call. For photos A, B and C the calls are create with A, add B, add C: three steps
    // on the bar.
    if (createSetRequest == NoRequest) {
        photoSetId.clear();
        setCallInFlight = true;
        createSetRequest = flickr->Post(
            QtfCall{QStringLiteral("flickr.photosets.create"),
                    {{QStringLiteral("title"), setName}, {QStringLiteral("primary_photo_id"), setQueue.takeFirst()}}},
            {{QStringLiteral("photoset"), QStringLiteral("id")}}, nullptr);
    } else if (!photoSetId.isEmpty()) {
        setCallInFlight = true;
        // The photo stays at the head of the queue until addToPhotoSetDone takes it, so that a
        // failure can be reported by its name.
        addToSetRequest = flickr->Post(
            QtfCall{QStringLiteral("flickr.photosets.addPhoto"),
                    {{QStringLiteral("photoset_id"), photoSetId}, {QStringLiteral("photo_id"), setQueue.first()}}},
            {}, nullptr);
    }
}

void ToFlickrDialog::createPhotoSetDone(const QtfError& err, const QtfResponse& data)
{
    setCallInFlight = false;
    const QString& setName = runPhotoSetName;
    const QString id = data.value(QStringLiteral("photoset")).attributes.value(QStringLiteral("id"));
    if (err.Failed()) {
        failures.AddAboutRun(tr("Error creating %1 Photoset. %2\n").arg(setName, err.message));
        // Without a set the remaining photos have nowhere to go. Emptying the queue makes SetStep
        // check for the end instead of sending another call.
        setQueue.clear();
    } else if (id.isEmpty()) {
        failures.AddAboutRun(
            tr("Error creating %1 Photoset. %2\n").arg(setName, tr("The service returned no photoset id.")));
        setQueue.clear();
    } else {
        photoSetId = id;
    }
    SetStep();
}

void ToFlickrDialog::addToPhotoSetDone(const QtfError& err)
{
    setCallInFlight = false;
    addToSetRequest = NoRequest;
    // The photo leaves the queue whether or not it was added, so one failure does not hold up the
    // rest.
    const QString photoId = setQueue.isEmpty() ? QString() : setQueue.takeFirst();
    if (err.Failed())
        failures.AddAboutRun(
            tr("Failed to add photo %1 to the %2 photoset. %3\n").arg(PhotoName(photoId), runPhotoSetName, err.message));
    SetStep();
}

void ToFlickrDialog::SetStep()
{
    progressBar->setValue(progressBar->value() + 1);
    if (setQueue.isEmpty())
        EndOrganizingWhenDone();
    else
        AddToPhotoSet(QString());
}

void ToFlickrDialog::AddToOurGroup()
{
    // Keeps to one call at a time, and ends the chain when the queue is empty or the run is
    // cancelled.
    if (groupQueue.isEmpty() || groupCallInFlight || cancelRequested)
        return;
    groupCallInFlight = true;
    addToGroupRequest = flickr->Post(
        QtfCall{QStringLiteral("flickr.groups.pools.add"),
                {{QStringLiteral("photo_id"), groupQueue.first()}, {QStringLiteral("group_id"), groupId}}},
        {}, nullptr);
}

void ToFlickrDialog::GroupStep(const QtfError& err)
{
    groupCallInFlight = false;
    addToGroupRequest = NoRequest;
    // Taken off the queue only now, on success and failure alike; AddToOurGroup left it at the
    // head.
    const QString photoId = groupQueue.isEmpty() ? QString() : groupQueue.takeFirst();
    if (err.Failed())
        failures.AddAboutRun(tr("Failed to add photo %1 to the group pool. %2\n").arg(PhotoName(photoId), err.message));
    addToGroupDone();
}

void ToFlickrDialog::addToGroupDone()
{
    progressBar->setValue(progressBar->value() + 1);
    EndOrganizingWhenDone();
    AddToOurGroup();
}

void ToFlickrDialog::EndOrganizingWhenDone()
{
    // The flags matter as well as the queues: creating a set from a single photo empties setQueue
    // while the call is still unanswered.
    if (setQueue.isEmpty() && groupQueue.isEmpty() && !setCallInFlight && !groupCallInFlight)
        ShowAllDone();
}

void ToFlickrDialog::ShowAllDone()
{
    if (done || cancelRequested)
        return;
    done = true;
    // The same button now closes the dialog as accepted; were the old connection kept, a click
    // would also run cancelUpload.
    disconnect(cancelButton, &QPushButton::clicked, this, &ToFlickrDialog::cancelUpload);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::accept);
    ShowCounts(*outcome, *progressBar);
    cancelButton->setText(tr("Close"));
    for (QWidget* during : {static_cast<QWidget*>(waitLabel), static_cast<QWidget*>(seeOthersLabel),
                            static_cast<QWidget*>(progressLabel), static_cast<QWidget*>(progressBar)})
        during->hide();
    seePicturesLabel->setVisible(AcceptedCount() > 0);
    doneLabel->setVisible(outcome->AllDone());
    KeepOnScreen(this);
    activateWindow();
    raise();
}

void ToFlickrDialog::cancelUpload()
{
    progressLabel->hide();
    progressBar->hide();
    // Set before reject so that answers and renders still arriving start nothing new: the steps
    // that queue, send or finish test this flag first.
    cancelRequested = true;
    photoSetId.clear();
    addToSetRequest = createSetRequest = uploadRequest = NoRequest;
    setQueue.clear();
    rendersFinished = uploadsFinished = 0;
    reject();
}

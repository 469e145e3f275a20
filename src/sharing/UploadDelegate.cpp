/*
 * Carries an upload run through the batch loop: BeginRendering asks about changed photos and sets
 * the bar up, SaveWhole writes each rendered photo, EndRendering collects what is left and
 * ShowCounts reports. Messages move from the batch's text into the failure list on the way, so the
 * report has them in photo order. The bar rests on rendersFinished and uploadsFinished, which are
 * zeroed here but not raised here.
 */
#include "sharing/UploadDelegate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include "dialog/selection/AskAboutChangedPhotos.h"
#include "dialog/selection/SelectingFiles.h"
#include "dialog/selection/UploadOutcome.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("UploadDelegate", text);
}

// The bar's steps for half a photo: its render, or its transfer.
constexpr int StepsPerHalf = 100;

} // namespace

UploadDelegate::UploadDelegate() : RenderAndSaveToDiskDelegate(nullptr, QString(), QString()) {}

bool UploadDelegate::ProcessSelectionOnly() const
{
    return !photoChoice->allRadio->isChecked();
}

int UploadDelegate::GetOutputSize()
{
    // With no size selected the data is an invalid variant and this gives 0.
    return sizeChoice->currentData().toInt();
}

bool UploadDelegate::BeginRendering(const QStringList& files)
{
    // Cleared first, so that a false from the base class is not taken for a declined question.
    runDeclined = false;
    if (!RenderAndSaveToDiskDelegate::BeginRendering(files))
        return false;
    // Asked before the run shows or sends anything: a photo whose file is gone is named
    // here, with the changed ones, not as a load error after the others went up.
    if (!AskAboutChangedPhotos(progressBar->window(), *this, files, ChangedPhotosAction::Upload)) {
        runDeclined = true;
        return false;
    }
    // Must stay below the question: a declined run has then changed nothing in the dialog.
    RunBegins();
    rendersFinished = uploadsFinished = 0;
    progressLabel->show();
    progressBar->show();
    progressBar->reset();
    // Two halves a photo: 3 files give a range of 0 to 600.
    progressBar->setRange(0, 2 * StepsPerHalf * files.size());
    progressBar->setFormat(Text("Uploading : %p%"));
    return true;
}

void UploadDelegate::SetProgress(double fraction)
{
    // With 2 renders and 1 transfer finished, a fraction of 0.5 gives (1 + 2) * 100 + 50 = 350.
    if (ShowsRunProgress())
        progressBar->setValue((uploadsFinished + rendersFinished) * StepsPerHalf + int(StepsPerHalf * fraction));
}

RenderAndSaveToDiskDelegate::SaveOutcome UploadDelegate::SaveWhole(const boost::shared_ptr<BVImageBuffer>& rendered,
                                                                   BVResult result, QString& messages)
{
    // Stays Failed without an output folder; a render that failed gets no extra line here.
    SaveOutcome saved = SaveOutcome::Failed;
    if (!outputFolder.isEmpty())
        saved = RenderAndSaveToDiskDelegate::SaveImage(rendered, result, messages);
    else if (result == BVResult::Success)
        messages += Text("Could not make a temporary folder for '%1'.\n").arg(ShownInput());
    if (saved == SaveOutcome::Pending)
        saved = FinishSaving(messages);
    // Comes after FinishSaving, so that whatever the wait adds to messages is taken too.
    failures.TakeBatchLines(currentIndex, messages);
    return saved;
}

void UploadDelegate::EndRendering(QString& messages)
{
    failures.TakeBatchLines(currentIndex, messages);
}

void UploadDelegate::ShowCounts(UploadOutcome& outcome, QProgressBar& bar) const
{
    outcome.Show(chosenCount, acceptedCount, failures.Text());
    // With 2 of 5 accepted and the outcome not all done, the bar reads "Ended: 2 of 5 uploaded".
    bar.setFormat(outcome.AllDone() ? Text("Done") : Text("Ended: %1 of %2 uploaded").arg(acceptedCount).arg(chosenCount));
}

QString UploadDelegate::OutputVerb() const
{
    return Text("upload");
}

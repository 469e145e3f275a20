#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>

#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "sharing/PhotoFailureList.h"

class QComboBox;
class QLabel;
class QProgressBar;
class SelectingFiles;
class UploadOutcome;

// What the upload dialogs do alike as the batch loop's delegate: each photo is rendered
// at the size chosen into a private folder of its own (the dialog names it in BeginFile)
// and written whole before it is sent; the bar shows the run, half a photo's step for its
// render and half for its transfer; and the run counts the photos chosen and those the
// service took.
class UploadDelegate : public RenderAndSaveToDiskDelegate
{
public:
    UploadDelegate();

    // True when the user chose the selected photos rather than all of them.
    bool ProcessSelectionOnly() const;
    // True once the user cancelled the run, or the program was asked to end (a TERM or an
    // INT stops the renders as Cancel does).
    bool IsAborted() override { return cancelRequested || RenderAndSaveToDiskDelegate::IsAborted(); }
    // The longer side of the size chosen.
    int GetOutputSize() override;
    // Asks about the photos whose files changed or are gone since they were added, as a
    // save does, before anything of the run shows; then RunBegins, and the bar for a run of
    // files, from nothing done. False, with RunDeclined set, when the answer ends the run
    // before it starts: the dialog is then as it was.
    bool BeginRendering(const QStringList& files) override;
    // The renders and transfers done, and fraction of the next step, while the bar shows
    // the run (ShowsRunProgress).
    void SetProgress(double fraction) override;

    // Whether the last run ended with every one of its photos taken by the service: a
    // photo left out or refused leaves its changes unsaved, however the dialog is closed.
    bool UploadedEveryPhoto() const { return chosenCount > 0 && acceptedCount == chosenCount; }

protected:
    // The run goes ahead: the dialog shows that it runs and starts what it needs besides
    // the renders.
    virtual void RunBegins() {}
    // Whether the last run was given up at the question before it began: nothing of it was
    // done or shown.
    bool RunDeclined() const { return runDeclined; }

    // Whether the bar shows the renders and transfers; a dialog that shows more on it
    // after them says when it no longer does.
    virtual bool ShowsRunProgress() const { return true; }

    // A run of count photos begins: none of them taken yet.
    void BeginCounting(int count)
    {
        chosenCount = count;
        acceptedCount = 0;
    }
    // The service took one more.
    void CountAccepted() { ++acceptedCount; }
    int AcceptedCount() const { return acceptedCount; }

    // Writes the rendered photo whole into its own folder, waiting for it where it is written
    // behind: a photo is sent whole or not at all. Without a folder of its own it is not
    // written at all (an empty folder would mean "beside the photo", and the rendered file
    // would replace the source): a successful render then gets a line that says so. The
    // batch's lines so far then join the run's failures.
    SaveOutcome SaveWhole(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result, QString& messages);

    // The batch has rendered its last photo: its lines not taken yet join the run's failures.
    void EndRendering(QString& messages) override;

    // The run's end: the counts and the failures in outcome, and on the bar "Done" or how
    // many of the chosen photos went up.
    void ShowCounts(UploadOutcome& outcome, QProgressBar& bar) const;

    // The left-out line tells the user how to upload the photo as it is now.
    QString OutputVerb() const override;

    // The dialog's controls the run reads and shows, set once they are made: the choice of
    // all or the selected photos, the size chosen for them, and the label and bar of the
    // run's progress.
    SelectingFiles* photoChoice = nullptr;
    QComboBox* sizeChoice = nullptr;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    // What went wrong in the run, told at its end.
    PhotoFailureList failures;
    // Set when the user cancels the run: nothing more of it is rendered or sent.
    bool cancelRequested = false;
    // The photos of the run whose render, and whose transfer, is over (done or given up).
    int rendersFinished = 0;
    int uploadsFinished = 0;

private:
    bool runDeclined = false;
    int chosenCount = 0;
    int acceptedCount = 0;
};

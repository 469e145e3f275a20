#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>

#include "output/RenderAndSaveToDiskDelegate.h"

class QProgressBar;
class UploadOutcome;

// What the upload dialogs do alike as the batch loop's delegate: each photo is rendered
// into a private folder of its own (the dialog names it in BeginFile) and written whole
// before it is sent, and the run counts the photos chosen and those the service took.
class UploadDelegate : public RenderAndSaveToDiskDelegate
{
public:
    UploadDelegate();

    // Whether the last run ended with every one of its photos taken by the service: a
    // photo left out or refused leaves its changes unsaved, however the dialog is closed.
    bool UploadedEveryPhoto() const { return chosenCount > 0 && acceptedCount == chosenCount; }

protected:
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
    // would replace the source): a successful render then gets a line that says so.
    SaveOutcome SaveWhole(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result, QString& messages);

    // The run's end: the counts and the failures in outcome, and on the bar "Done" or how
    // many of the chosen photos went up.
    void ShowCounts(UploadOutcome& outcome, QProgressBar& bar, const QString& failures) const;

    // The left-out line tells the user how to upload the photo as it is now.
    QString OutputVerb() const override;

private:
    int chosenCount = 0;
    int acceptedCount = 0;
};

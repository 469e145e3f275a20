#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class RenderAndSaveToDiskDelegate;

// What the batch is for, in the words of the question.
enum class ChangedPhotosAction
{
    Save,
    Upload,
};

// The one question a save or an upload asks, before any photo is read, about the photos of
// the batch begun in batch (its BeginRendering has run) whose files changed or are gone
// since they were added: both kinds named together, each file as DisplayPath shows it. Yes
// takes the changed photos from their files as they are now, No leaves them out; the photos
// that are gone are left out either way. When every photo is gone it says so and nothing is
// done. True when the batch goes on (also when nothing changed), false when nothing is to
// be done: every photo gone, or the user cancelled.
bool AskAboutChangedPhotos(QWidget* parent, RenderAndSaveToDiskDelegate& batch, const QStringList& files,
                           ChangedPhotosAction action);

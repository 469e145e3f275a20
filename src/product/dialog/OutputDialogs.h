#pragma once

#include <QList>
#include <functional>

class QWidget;

// The dialogs that the camera's save and upload keys open, modally, for the photos selected
// in the strip: the save-to-disk dialog and the Flickr and Facebook upload dialogs. Each
// belongs to its own part of the program, which registers a runner for it at start-up; a
// key whose dialog has none opens nothing. Tests register runners that record. GUI thread.
namespace OutputDialogs {

enum Kind
{
    SaveToDisk,
    Flickr,
    Facebook
};

struct Outcome
{
    bool accepted = false;
    // The dialog processed all of the host's photos, not only the selected ones, and no
    // photo arrived while it ran.
    bool coveredAllPhotos = false;
    // The photos the dialog saved (or sent) whole, also when it did not finish.
    QList<int> processedIds;
};

// Makes the dialog on the stack with parent and the selected photos' ids, runs it and
// tells how it ended.
using Runner = std::function<Outcome(QWidget* parent, const QList<int>& selectedIds)>;

// The outcome of the dialog of kind; not accepted when none is registered.
Outcome Run(Kind kind, QWidget* parent, const QList<int>& selectedIds);
// Registers the runner of kind; an empty runner removes it.
void Register(Kind kind, Runner runner);

} // namespace OutputDialogs

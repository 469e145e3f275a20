#pragma once

#include <QStringList>

#include "application/intake/PhotoSearchResult.h"

class FolderWalk;

// Looks through paths named from outside (the command line, a file-open event, a second
// start, a drop) in their order: a folder brings its photos and its sub-folders'
// (AddImageFilesFromFolder); any other path whose name names a photo (PictureFileKind)
// is taken as it was given, whether or not it exists (a missing photo fails when it is
// loaded), unless it names something other than a file (a pipe, a device); everything
// else is left out with its reason, as is a folder that brings no photo. Folders share the
// walk, so that one photo reached by two ways within them is taken once. Stops when the
// walk stops; cancelled, it brings no photos. Runs on any thread.
PhotoSearchResult SearchForPhotos(const QStringList& paths, FolderWalk& walk);

#pragma once

#include <QString>
#include <QStringList>

class FolderWalk;

// Appends the absolute paths of the photos (PictureFileKind::NamesPhoto) in folder and all
// its sub-folders: depth first, a folder's own photos before its sub-folders', each sorted
// by name without regard to case; hidden files and folders are skipped. Linked folders are
// followed once: a folder or photo met before in the walk, by whatever path, is not met
// again, and a link up to a folder above the walk's named folder is not followed, so link
// loops end. A name of a photo that is no file (a pipe, a device) is left out through the
// walk. Stops as soon as the walk stops (cancelled, or a limit reached). A missing folder,
// or one that cannot be listed, adds nothing.
void AddImageFilesFromFolder(QStringList& paths, const QString& folder, FolderWalk& walk);

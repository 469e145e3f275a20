#pragma once

#include <QString>
#include <QStringList>

// Appends the absolute paths of the photos (*.jpg, *.jpeg, in any case) in folder and all
// its sub-folders: depth first, a folder's own photos before its sub-folders', each
// sorted by name without regard to case; hidden files and folders are skipped. Linked
// folders are followed, except a link back into a folder the walk is inside of, so a
// link loop ends. A missing folder adds nothing.
void AddImageFilesFromFolder(QStringList& paths, const QString& folder);

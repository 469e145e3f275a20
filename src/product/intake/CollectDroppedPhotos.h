#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// The photos a drop of URLs brings, in the order they are taken: first every existing local
// file (not a folder) whose name ends in "jpg" or "jpeg" in any case, in the drop's order,
// then the photos found in each dropped local folder and its sub-folders
// (AddImageFilesFromFolder), folder by folder. Web addresses, missing files, other kinds
// of files and folders that cannot be listed bring nothing.
QStringList CollectDroppedPhotos(const QList<QUrl>& urls);

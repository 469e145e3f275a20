#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// The local paths a drop of URLs names, in the order they are searched for photos
// (SearchForPhotos): first every path that is no folder, in the drop's order, then every
// folder, in the drop's order; so dropped photos come before the contents of dropped
// folders, whatever the order of the drop. Web addresses name no local path and are left
// out.
QStringList DroppedPaths(const QList<QUrl>& urls);

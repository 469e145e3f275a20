#pragma once

#include <QString>

// The filter of a file dialog that picks photos: it shows the files a search for photos
// takes (PictureFileKind::NamesPhoto), in whatever case their names are written, and no
// others.
QString PhotoFileDialogFilter();

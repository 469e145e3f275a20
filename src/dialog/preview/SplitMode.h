#pragma once

#include <QMetaType>

// How the preview shows the unfiltered photo beside the filtered one: not at all, or over
// one half of it. The values are the indexes of the tool bar's split box.
enum SPLITMODE {
    SplitNone = 0,
    SplitOriginalTop = 1,
    SplitOriginalLeft = 2,
    SplitOriginalBottom = 3,
    SplitOriginalRight = 4,
};

Q_DECLARE_METATYPE(SPLITMODE)

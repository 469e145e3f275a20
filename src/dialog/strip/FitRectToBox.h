#pragma once

#include <QSize>

#include "imaging/model/IntRect.h"

// Fits rect into box, scaled by the smaller of (box width x fx / rect width) and (box height
// x fy / rect height) and rounded to whole pixels (each coordinate c becomes
// floor(c x scale + 0.5)), a side that had pixels keeping at least one. Thumbnails pass 0.9 for both, so a picture fills at most 90 % of
// its box and its frame shows around it. An empty rect gives scale 0 and an empty fitted.
void FitRectToBox(const IntRect& rect, double fx, double fy, const QSize& box, IntRect& fitted, double& scale);

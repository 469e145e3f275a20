#pragma once

#include "imaging/model/IntPoint.h"
#include "imaging/model/IntRect.h"

// The resize's geometry, apart from the step so that tests can check it.

// The rectangles of one resize of a working image, all at render scale.
struct ImageResizeGeometry
{
    IntRect source;        // the working rectangle grown by 8 and kept inside the picture
    IntRect scaledPicture; // the picture scaled by the factor
    IntRect scaledSource;  // the source rectangle scaled by the factor
    IntPoint offset;       // moves the scaled picture back to the centre of the frame
};

// picture: the rendered region; working: the working image's rectangle inside it.
ImageResizeGeometry GetImageResizeGeometry(const IntRect& picture, const IntRect& working, double factor);

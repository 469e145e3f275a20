#pragma once

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"

// Sharpens tile, which starts as a copy of source, inside rect: the tile is blurred with
// sigma, then each pixel moves away from its blurred value by amount, softly held back
// where the difference is below threshold. luminanceOnly sharpens an RGB pixel's
// brightness and keeps its hue and saturation. Pixels of the tile outside rect keep their
// blurred values. Returns 0. Throws std::bad_alloc.
BVResult UnsharpMask(const Image<float>& source, Image<float>& tile, const IntRect& rect, double sigma, double amount,
                     double threshold, bool luminanceOnly, AbortTester* abort, ProgressUpdateSink* progress,
                     double progressStart, double progressEnd);

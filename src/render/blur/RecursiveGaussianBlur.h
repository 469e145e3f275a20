#pragma once

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"

// Blurs every channel of image in place with a Gaussian of standard deviation sigma
// pixels: rows, then columns, each with the third-order recursive filter, whose cost per
// sample does not grow with sigma. Sigma below 0.5 uses the direct 5 x 5 kernel, below
// 0.01 nothing; an image narrower or lower than 4 pixels is left alone. extendEdges
// continues each line with its edge value, else with zeros. The lines are shared out in
// bands to the calling thread and any idle pool thread (the samples do not depend on the
// split). progress (may be null) receives progressStart to progressEnd, on the calling
// thread as each pass ends; abort (never null) is polled per group of lines and ends the
// blur by its exception. Returns 0. Throws std::bad_alloc.
BVResult RecursiveGaussianBlur(Image<float>& image, double sigma, AbortTester* abort, bool extendEdges,
                               ProgressUpdateSink* progress, double progressStart, double progressEnd);

#pragma once

#include "imaging/BVResult.h"
#include "imaging/Image.h"
#include "imaging/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"

// Blurs every channel of image in place with a Gaussian of standard deviation sigma
// pixels: rows, then columns, each with the third-order recursive filter, whose cost per
// sample does not grow with sigma. Sigma below 0.5 uses the direct 5 x 5 kernel, below
// 0.01 nothing; an image narrower or lower than 4 pixels is left alone. extendEdges
// continues each line with its edge value, else with zeros. progress (may be null)
// receives progressStart to progressEnd; abort (never null) is polled per line and ends
// the blur by its exception. Returns 0. Throws std::bad_alloc.
BVResult RecursiveGaussianBlur(Image<float>& image, double sigma, AbortTester* abort, bool extendEdges,
                               ProgressUpdateSink* progress, double progressStart, double progressEnd);

#pragma once

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/blur/GaussianKernel.h"
#include "render/framework/AbortTester.h"

// Blurs image in place by direct convolution with kernel, column by column. With
// extendEdges the image is continued by mirroring, else by zeros. A pixel whose alpha is
// exactly 0 keeps its samples. Returns 1 when abort reports an abort at the top of a
// column (the columns done so far stay filtered), else 0. Throws std::bad_alloc.
BVResult ApplyGaussianKernel(const GaussianKernel& kernel, Image<float>& image, AbortTester* abort, bool extendEdges,
                             ProgressUpdateSink* progress, double progressStart, double progressEnd);

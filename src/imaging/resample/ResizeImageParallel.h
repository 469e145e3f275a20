#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "imaging/resample/ScaleTileData.h"

namespace ImageResize {

// Runs resize jobs on the program's worker threads and this one and blocks until all have
// finished; the result is their CombineResults fold. Each job writes only its own tile.
template <typename T>
BVResult RunScaleTileJobs(const std::vector<boost::shared_ptr<ScaleTileData<T>>>& jobs);

// The host's resampled reads: the tent method over tileCount tiles, 8-bit or 16-bit
// samples as bytesPerChannel says. Returns -1 without touching the destination when the
// sample size is neither, or is not that of both buffers.
BVResult ResizeImageParallel(BVImageBuffer& destination, const BVImageBuffer& source, int bytesPerChannel,
                             const PixelLayout& layout, const IntRect& sourceRect, const IntRect& destinationRect,
                             unsigned tileCount);

// The preview's scaled copy: point sampling where it magnifies horizontally, the tent
// where it reduces, over one tile per core.
template <typename T>
BVResult ResizeImageParallel(boost::shared_ptr<Image<T>> destination, boost::shared_ptr<Image<T>> source,
                             const IntRect& sourceRect, const IntRect& destinationRect);

} // namespace ImageResize

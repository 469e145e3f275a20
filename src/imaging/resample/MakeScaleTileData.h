#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "imaging/resample/ScaleTileData.h"

namespace ImageResize {

// Cuts the destination into count nearly square tiles (IntRect::SplitIntoTiles) and
// makes one job per tile, in tile order: a view of the destination over the tile, the
// shared source and the whole mapping. A destination too small for count tiles gets
// fewer jobs, never two jobs on the same pixels. The destination must outlive the jobs.
template <typename T>
std::vector<boost::shared_ptr<ScaleTileData<T>>> MakeScaleTileData(const boost::shared_ptr<Image<T>>& destination,
                                                                   const boost::shared_ptr<Image<T>>& source,
                                                                   const IntRect& sourceRect,
                                                                   const IntRect& destinationRect, int method,
                                                                   unsigned count);

} // namespace ImageResize

#pragma once

#include <vector>

#include "imaging/model/BVResult.h"

namespace ImageResize {

// The fold of the tile results of a resize or pyramid run, one result at a time, starting
// from 0: -108 makes the total -108, -1 or an abort (1) make it -1, success leaves it. So
// the total is 0 only when every tile succeeded, and otherwise the kind of failure of the
// last failing tile folded.
void CombineResults(BVResult& total, const BVResult& part);
// The fold of every tile's result, in the tiles' order.
BVResult CombinedResult(const std::vector<BVResult>& parts);

} // namespace ImageResize

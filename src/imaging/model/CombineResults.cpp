/*
 * Folds tile results into one running total that each failing part overwrites, so -108 followed by
 * 1 ends as -1.
 */
#include "imaging/model/CombineResults.h"

namespace ImageResize {

void CombineResults(BVResult& total, const BVResult& part)
{
    switch (part.Code()) {
    case BVResult::Aborted:
    case BVResult::Failed:
        total = BVResult::Failed;
        break;
    case BVResult::OutOfMemory:
        total = BVResult::OutOfMemory;
        break;
    // Success writes nothing, so an earlier failure stays in the total.
    default:
        break;
    }
}

BVResult CombinedResult(const std::vector<BVResult>& parts)
{
    BVResult total = BVResult::Success;
    for (const BVResult& part : parts)
        CombineResults(total, part);
    return total;
}

} // namespace ImageResize

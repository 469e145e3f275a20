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
    default:
        break;
    }
}

} // namespace ImageResize

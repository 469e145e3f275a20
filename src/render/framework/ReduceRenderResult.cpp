/*
 * Folds results by giving each code a rank and keeping the higher.
 */
#include "render/framework/ReduceRenderResult.h"

namespace {
int Rank(int code)
{
    switch (code) {
    case BVResult::OutOfMemory:
        return 3;
    case BVResult::Failed:
        return 2;
    case BVResult::Aborted:
        return 1;
    default:
        return 0;
    }
}
}

void ReduceRenderResult(BVResult& total, const BVResult& part)
{
    // On a tie total keeps what it already holds.
    if (Rank(part.Code()) > Rank(total.Code()))
        total = part;
}

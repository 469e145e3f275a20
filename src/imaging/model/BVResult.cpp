#include "imaging/model/BVResult.h"

namespace {
// Foreign codes that carry a meaning of their own: a user cancel and an out-of-memory
// report of the lower layers.
constexpr int ForeignAborted = -128;
constexpr int ForeignOutOfMemory = -12100;
}

BVResult::BVResult(int foreignCode)
{
    switch (foreignCode) {
    case Success:
    case Aborted:
    case Failed:
    case OutOfMemory:
        code = foreignCode;
        break;
    case ForeignAborted:
        code = Aborted;
        break;
    case ForeignOutOfMemory:
        code = OutOfMemory;
        break;
    default:
        code = Failed;
        break;
    }
}

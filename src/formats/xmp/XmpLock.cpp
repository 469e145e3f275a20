#include "formats/xmp/XmpLock.h"

#include <iostream>

namespace {

// Locks held, the recursive ones included; changed only under the lock.
int held = 0;

} // namespace

XmpLock::XmpLock(std::recursive_mutex& mutex) : lock_(mutex)
{
    outermost_ = held++ == 0;
    // A stream without a buffer takes what it is given and writes none of it.
    if (outermost_)
        standardError_ = std::cerr.rdbuf(nullptr);
}

XmpLock::~XmpLock()
{
    if (outermost_)
        std::cerr.rdbuf(standardError_);
    --held;
}

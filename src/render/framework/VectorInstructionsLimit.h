#pragma once

#include "render/framework/VectorInstructions.h"

// While one lives, every step that picks its vector instructions by the processor takes
// none wider than its limit: a machine with the widest ones can then run each narrower
// version too, as an older processor would. Any thread may hold one; they nest, the
// narrowest limit held counting.
class VectorInstructionsLimit
{
public:
    explicit VectorInstructionsLimit(VectorInstructions widest);
    ~VectorInstructionsLimit();
    VectorInstructionsLimit(const VectorInstructionsLimit&) = delete;
    VectorInstructionsLimit& operator=(const VectorInstructionsLimit&) = delete;

    // The narrowest limit held, or the widest instructions there are while none is.
    static VectorInstructions Widest();

private:
    VectorInstructions widest;
};

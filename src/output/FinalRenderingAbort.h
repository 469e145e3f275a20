#pragma once

#include "render/framework/AbortTester.h"

// The abort check of full-size renders. The flag is process-wide: constructing one clears
// it, so a new render never starts aborted, and Abort() stops every running task of every
// full-size render at its next check.
class FinalRenderingAbort : public AbortTester
{
public:
    FinalRenderingAbort();

    static void Abort();

    bool IsAborted() override;
    void ThrowIfAborted() override;
};

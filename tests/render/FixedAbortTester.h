/*
 * Gives a test direct control over aborting: one public flag answers the query and decides whether
 * the throwing check raises RenderAbortException.
 */
#pragma once

#include "render/framework/AbortTester.h"
#include "render/framework/RenderException.h"

// An abort tester whose answer the test sets.
class FixedAbortTester : public AbortTester
{
public:
    explicit FixedAbortTester(bool aborted = false) : aborted(aborted) {}
    bool IsAborted() override { return aborted; }
    void ThrowIfAborted() override
    {
        if (aborted)
            throw RenderAbortException();
    }

    bool aborted;
};

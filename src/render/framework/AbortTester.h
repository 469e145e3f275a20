#pragma once

#include <atomic>

// The abort check that render tasks poll at points of their choosing.
class AbortTester
{
public:
    virtual bool IsAborted() = 0;
    // Throws RenderAbortException when the render is to stop.
    virtual void ThrowIfAborted() = 0;
    // The flag IsAborted answers from, for work that can only look at a flag (a decoder
    // reading a layer's texture); null where there is none.
    virtual const std::atomic<bool>* Flag() const { return nullptr; }
    virtual ~AbortTester() = default;
};

#pragma once

// The abort check that render tasks poll at points of their choosing.
class AbortTester
{
public:
    virtual bool IsAborted() = 0;
    // Throws RenderAbortException when the render is to stop.
    virtual void ThrowIfAborted() = 0;
    virtual ~AbortTester() = default;
};

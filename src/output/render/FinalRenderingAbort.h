#pragma once

#include <atomic>

#include "render/framework/AbortTester.h"

// The abort check of one full-size render, owned by the render and handed down to its
// tasks. Each render has its own: a render started while another one serves events (a
// thumbnail, a photo of a batch) neither lowers the other's cancel nor is stopped by it.
class FinalRenderingAbort : public AbortTester
{
public:
    // Stops every task of this render at its next check; the abort stays raised.
    void Abort();

    bool IsAborted() override;
    void ThrowIfAborted() override;
    const std::atomic<bool>* Flag() const override { return &aborted; }

private:
    // Raised on the waiting thread, read by every task of the render.
    std::atomic<bool> aborted{false};
};

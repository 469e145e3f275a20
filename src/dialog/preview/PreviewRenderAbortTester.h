#pragma once

#include <atomic>

#include "render/framework/AbortTester.h"

// The abort flag of one preview tile's render: the GUI thread raises it to stop the
// running stage, the stage's tasks test it on the pool.
class PreviewRenderAbortTester : public AbortTester
{
public:
    bool IsAborted() override;
    void ThrowIfAborted() override;
    const std::atomic<bool>* Flag() const override { return &aborted; }

    void SetAborted(bool value) { aborted.store(value, std::memory_order_relaxed); }

private:
    std::atomic<bool> aborted{false};
};

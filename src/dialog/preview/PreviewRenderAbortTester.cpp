#include "dialog/preview/PreviewRenderAbortTester.h"

#include "render/RenderAbortException.h"

bool PreviewRenderAbortTester::IsAborted()
{
    return aborted.load(std::memory_order_relaxed);
}

void PreviewRenderAbortTester::ThrowIfAborted()
{
    if (IsAborted())
        throw RenderAbortException();
}

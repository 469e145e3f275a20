/*
 * Turns the abort flag into an answer or an exception; its relaxed load orders no other data.
 */
#include "dialog/preview/PreviewRenderAbortTester.h"

#include "render/framework/RenderException.h"

bool PreviewRenderAbortTester::IsAborted()
{
    return aborted.load(std::memory_order_relaxed);
}

void PreviewRenderAbortTester::ThrowIfAborted()
{
    if (IsAborted())
        throw RenderAbortException();
}

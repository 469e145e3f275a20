/*
 * Keeps one flag that tasks either poll or turn into a RenderAbortException at their checks.
 */
#include "output/render/FinalRenderingAbort.h"

#include "render/framework/RenderException.h"

void FinalRenderingAbort::Abort()
{
    aborted = true;
}

bool FinalRenderingAbort::IsAborted()
{
    return aborted;
}

void FinalRenderingAbort::ThrowIfAborted()
{
    if (IsAborted())
        throw RenderAbortException();
}

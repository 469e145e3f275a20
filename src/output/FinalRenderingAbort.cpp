/*
 * Guards one stop flag with a read-write lock: workers that poll it share the lock, and only a
 * change of the flag holds them up.
 */
#include "output/FinalRenderingAbort.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include "render/framework/RenderException.h"

namespace {
// Written on the GUI thread, read by every worker task.
bool RenderAbortFlag = false;
QReadWriteLock RenderAbortLock;

void SetFlag(bool value)
{
    QWriteLocker locker(&RenderAbortLock);
    RenderAbortFlag = value;
}
}

FinalRenderingAbort::FinalRenderingAbort()
{
    SetFlag(false);
}

void FinalRenderingAbort::Abort()
{
    SetFlag(true);
}

bool FinalRenderingAbort::IsAborted()
{
    QReadLocker locker(&RenderAbortLock);
    return RenderAbortFlag;
}

void FinalRenderingAbort::ThrowIfAborted()
{
    // IsAborted has released the lock by now, so nothing is held during the throw.
    if (IsAborted())
        throw RenderAbortException();
}

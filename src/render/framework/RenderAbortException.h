#pragma once

#include "render/framework/RenderException.h"

// Thrown from inside a render task when the render is to stop; the task's runner turns
// it into the aborted result.
class RenderAbortException : public RenderException
{
};

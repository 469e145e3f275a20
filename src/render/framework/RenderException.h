#pragma once

#include <exception>

// A render failure that is neither an abort nor a lack of memory. It carries no text:
// the task that catches it only turns it into a failed result.
class RenderException : public std::exception
{
public:
    ~RenderException() override;
};

// Thrown from inside a render task when the render is to stop; the task's runner turns
// it into the aborted result.
class RenderAbortException : public RenderException
{
};

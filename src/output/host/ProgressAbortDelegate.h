#pragma once

// Whoever waits for a long render: it is told how far the render has come and is
// asked, between steps, whether the user wants it stopped.
class ProgressAbortDelegate
{
public:
    virtual ~ProgressAbortDelegate() = default;

    // True once the user has asked to stop.
    virtual bool IsAborted() = 0;

    // The share of the work done so far, 0 to 1.
    virtual void SetProgress(double fraction) = 0;
};

#pragma once

// Receives how far a piece of long work has come. Called on the thread doing the work.
class ProgressUpdateSink
{
public:
    // fraction: 0 to 1 of the work done.
    virtual void Update(double fraction) = 0;
    virtual ~ProgressUpdateSink() = default;
};

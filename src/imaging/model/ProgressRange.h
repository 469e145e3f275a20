#pragma once

#include "imaging/model/ProgressUpdateSink.h"

// Maps the progress of one part of the work into the sub-range [start, end] of its
// parent's progress. The parent is not owned and must outlive the range.
class ProgressRange : public ProgressUpdateSink
{
public:
    ProgressRange(ProgressUpdateSink* parent, double start, double end) : parent(parent), start(start), end(end) {}

    void Update(double fraction) override;

    ProgressUpdateSink* parent;
    double start;
    double end;
};

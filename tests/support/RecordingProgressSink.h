#pragma once

#include <vector>

#include "imaging/model/ProgressUpdateSink.h"

// Keeps every progress report, in order, for tests to compare.
class RecordingProgressSink : public ProgressUpdateSink
{
public:
    void Update(double fraction) override { reports.push_back(fraction); }

    std::vector<double> reports;
};

#pragma once

#include <atomic>

#include "imaging/model/ProgressUpdateSink.h"

// Remembers the latest fraction one task reported. The task's worker thread writes it and
// the driver's thread reads it while waiting; a stale read only delays the bar.
class RenderStageTaskProgress : public ProgressUpdateSink
{
public:
    void Update(double x) override;
    double Fraction() const { return fraction.load(std::memory_order_relaxed); }

private:
    std::atomic<double> fraction{0.0};
};

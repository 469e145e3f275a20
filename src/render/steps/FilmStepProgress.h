#pragma once

#include <vector>

#include "imaging/model/ProgressRange.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "parameters/ParameterMap.h"

// A film tile task's progress bar, shared by the steps in the order they run. The five
// steps that always count share it equally; blur, sharpen and dust take a share only when
// their parameters switch them on. The shares depend on the parameters alone, so a step
// that a task skips simply leaves its share unreported.
class FilmStepProgress
{
public:
    enum Step { Vignette, Dye, PushAndCurves, ColorFilter, Blur, Sharpen, Grain, Dust, StepCount };

    // A null sink is allowed: the steps then report to nobody.
    FilmStepProgress(ProgressUpdateSink* sink, const ParameterMap& parameters);
    // The ranges point at this object's own stand-in sink.
    FilmStepProgress(const FilmStepProgress&) = delete;
    FilmStepProgress& operator=(const FilmStepProgress&) = delete;

    ProgressRange* operator[](Step step) { return &ranges[step]; }

private:
    // Stands in for a missing task sink, so the steps can always report.
    class UnheardProgress : public ProgressUpdateSink
    {
    public:
        void Update(double) override {}
    } unheard;
    std::vector<ProgressRange> ranges;
};

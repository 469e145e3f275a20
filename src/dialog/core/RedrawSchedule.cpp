/*
 * Measures the time since the last change and hands out each redraw step once enough of it has
 * passed; a Restart before then puts both steps off again.
 */
#include "dialog/core/RedrawSchedule.h"

#include <limits>

#include "application/Clock.h"

qint64 RedrawSchedule::Elapsed() const
{
    if (!restartedAt)
        return std::numeric_limits<qint64>::max();
    return Clock::Current().MonotonicMilliseconds() - *restartedAt;
}

void RedrawSchedule::Restart()
{
    restartedAt = Clock::Current().MonotonicMilliseconds();
    step1Sent = false;
    step2Sent = false;
    previewDone = false;
}

RedrawSchedule::DueSteps RedrawSchedule::TakeDueSteps()
{
    DueSteps due;
    const qint64 elapsed = Elapsed();
    if (!step1Sent && elapsed >= Step1Delay) {
        due.step1 = true;
        step1Sent = true;
    }
    // A first tick 600 ms after a restart hands out both steps together.
    if (!step2Sent && elapsed >= Step2Delay) {
        due.step2 = true;
        step2Sent = true;
    }
    return due;
}

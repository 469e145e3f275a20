#pragma once

#include <QtGlobal>
#include <optional>

// When the filter dialog tells its preview to compute: every change restarts a clock, and
// the heartbeat ticks emit the first, fast step once the user has paused for 10 ms and the
// finishing step once 500 ms have passed without a change. Once the preview reports that
// it is done, each further tick may draw one batch thumbnail. Time comes from Clock.
class RedrawSchedule
{
public:
    static constexpr qint64 Step1Delay = 10;
    static constexpr qint64 Step2Delay = 500;
    // A view change cancels what the preview computes unless the last change was this recent.
    static constexpr qint64 StaleAfter = 10;

    // Milliseconds since the last restart. Before the first restart the clock has never
    // run, which counts as a long time ago.
    qint64 Elapsed() const;
    bool NeverRestarted() const { return !restartedAt.has_value(); }
    // Whether the preview's running work is out of date enough to cancel on a view change.
    bool IsStale() const { return Elapsed() > StaleAfter; }

    // A change: the clock starts again and every step is due again.
    void Restart();

    struct DueSteps
    {
        bool step1 = false;
        bool step2 = false;
    };
    // The steps due at a tick; each is handed out once per restart.
    DueSteps TakeDueSteps();

    // Both start as sent, so that nothing is emitted before the first change.
    bool step1Sent = true;
    bool step2Sent = true;
    // The preview has reported that it is done since the last restart.
    bool previewDone = false;

private:
    std::optional<qint64> restartedAt;
};

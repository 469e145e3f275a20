/*
 * Serves Qt's time through one process-wide pointer, which Current reads afresh on each call.
 */
#include "application/Clock.h"

#include <QElapsedTimer>

namespace {
Clock* installed = nullptr;
}

QDateTime Clock::CurrentDateTime()
{
    return QDateTime::currentDateTime();
}

qint64 Clock::MonotonicMilliseconds()
{
    // Started by the first call, which so returns about 0.
    static const QElapsedTimer start = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return start.elapsed();
}

Clock& Clock::Current()
{
    static Clock systemClock;
    return installed ? *installed : systemClock;
}

void Clock::Install(Clock* replacement)
{
    installed = replacement;
}

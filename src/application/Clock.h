#pragma once

#include <QDateTime>
#include <QtGlobal>

// The program's view of time: the wall clock for dates that are stored or compared with
// stored ones, and a monotonic millisecond count for measuring intervals. Tests install a
// replacement to step time by hand instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime CurrentDateTime();
    // Milliseconds since an arbitrary start, never going backwards.
    virtual qint64 MonotonicMilliseconds();

    // The clock in use: the replacement when one is installed, else the system's.
    static Clock& Current();
    // Installs a replacement (not owned); null goes back to the system's clock.
    static void Install(Clock* replacement);
};

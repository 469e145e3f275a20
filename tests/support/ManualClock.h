#pragma once

#include "application/Clock.h"

// A clock that moves only when the test says so; installed for its lifetime.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC))
        : now(std::move(start))
    {
        Clock::Install(this);
    }
    ~ManualClock() override { Clock::Install(nullptr); }

    QDateTime CurrentDateTime() override { return now.addMSecs(elapsed); }
    qint64 MonotonicMilliseconds() override { return elapsed; }

    void Advance(qint64 milliseconds) { elapsed += milliseconds; }

    QDateTime now;
    qint64 elapsed = 0;
};

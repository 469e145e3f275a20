#include "threads/WaitForRows.h"

#include "threads/WaitServingEvents.h"

RowProgress::Outcome WaitForRows(const RowProgress& rows, int count, const std::function<bool()>& aborted,
                                 bool serveEvents)
{
    RowProgress::Outcome outcome = RowProgress::Outcome::Waiting;
    bool stopped = false;
    WaitServingEvents(
        [&](int milliseconds) {
            outcome = rows.WaitFor(count, stopped ? 0 : milliseconds);
            return outcome != RowProgress::Outcome::Waiting || stopped;
        },
        [&] { stopped = aborted && aborted(); }, serveEvents);
    return outcome == RowProgress::Outcome::Waiting ? RowProgress::Outcome::Cancelled : outcome;
}

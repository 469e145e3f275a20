/*
 * Alternates a timed look at the row progress with a question to the caller, then turns the
 * outcome of the last look into a result.
 */
#include "output/WaitForRows.h"

#include "formats/codec/RowProgress.h"
#include "output/WaitServingEvents.h"

BVResult WaitForRows(const RowProgress& rows, int count, const std::function<bool()>& aborted, bool serveEvents)
{
    RowProgress::Outcome outcome = RowProgress::Outcome::Waiting;
    bool stopped = false;
    WaitServingEvents(
        [&](int milliseconds) {
            // After a stop the look no longer waits, but its outcome still counts: rows found
            // ready by then give Success.
            outcome = rows.WaitFor(count, stopped ? 0 : milliseconds);
            return outcome != RowProgress::Outcome::Waiting || stopped;
        },
        [&] { stopped = aborted && aborted(); }, serveEvents);
    switch (outcome) {
    case RowProgress::Outcome::Ready:
        return BVResult::Success;
    case RowProgress::Outcome::Failed:
        return BVResult::Failed;
    case RowProgress::Outcome::Cancelled:
    case RowProgress::Outcome::Waiting:
        break;
    }
    return BVResult::Aborted;
}

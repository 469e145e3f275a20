#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

// How far the rows of a picture still being made have come: rows [0, n) are complete. One
// maker (a decoder, a render) reports; readers on other threads wait for the rows they
// need and use them while the rest is made (a render starts on the top of a photo whose
// bottom is still decoding; a save writes the rows a render has finished). The making ends
// complete, failed (with why, in plain words) or cancelled, and every reader that waits is
// woken by each of them: nothing waits for rows that will never come.
//
// A reader may use rows [0, n) once a wait for n answered Ready: what the maker wrote into
// them before it reported is seen whole.
class RowProgress
{
public:
    explicit RowProgress(int rows);
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;

    // The picture's rows in all.
    int Rows() const { return rows_; }
    // Rows [0, count) are complete (clamped to Rows); a count below one reported before
    // changes nothing.
    void Complete(int count);
    void CompleteAll() { Complete(rows_); }
    // The making failed: why tells it in plain words. The rows complete so far stay so;
    // the rest never come. The first end of the making is the one that counts.
    void Fail(const QString& why);
    // The making was stopped on purpose (the user cancelled).
    void Cancel();

    // The rows complete so far, without waiting.
    int CompleteRows() const { return complete_.load(std::memory_order_acquire); }

    enum class Outcome
    {
        // The rows waited for are complete.
        Ready,
        // They never will be: the making failed, or was cancelled.
        Failed,
        Cancelled,
        // Neither within the time given.
        Waiting,
    };
    // Waits until rows [0, count) are complete (count clamped to Rows), or the making has
    // failed or been cancelled, at most milliseconds (no limit when negative). Complete
    // rows answer Ready even after a failure: what was made stays good.
    Outcome WaitFor(int count, int milliseconds = -1) const;
    // Why the making failed; empty while it has not.
    QString Why() const;

    // Waits until a reader waits for more than count rows (or the making has ended), at
    // most milliseconds (no limit when negative), and answers the most rows a reader has
    // waited for: a maker that works only as far as it is asked (tests: a decoder whose
    // rows arrive in steps) learns how far that is.
    int WaitForReaderBeyond(int count, int milliseconds = -1) const;

private:
    enum class End
    {
        None,
        Failed,
        Cancelled,
    };
    void Finish(End end, const QString& why);

    const int rows_;
    std::atomic<int> complete_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    End end_ = End::None;
    QString why_;
    // The counts readers wait for now: a report wakes them only once it reaches the
    // smallest, not at every row of a decode.
    mutable std::multiset<int> waiting_;
    mutable int mostWanted_ = 0;
    mutable std::condition_variable readerWaits_;
};

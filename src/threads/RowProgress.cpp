/*
 * Lets a producer report how many rows are complete while readers wait for a count they need, all
 * under one mutex. Complete raises the count and wakes readers through changed_. WaitFor records
 * the largest count asked for and wakes WaitForReaderBeyond through readerWaits_, so the producer
 * can hold back until more is wanted. Fail and Cancel both go through Finish, which keeps the
 * first end and wakes both sides.
 */
#include "threads/RowProgress.h"

#include <algorithm>
#include <chrono>

RowProgress::RowProgress(int rows) : rows_(std::max(rows, 0)) {}

void RowProgress::Complete(int count)
{
    count = std::min(count, rows_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (count <= complete_.load(std::memory_order_relaxed))
        return;
    complete_.store(count, std::memory_order_release);
    // The smallest count waited for decides: with waits for 50 and 80, reaching 40 wakes nobody,
    // while 60 wakes both and the second sleeps on.
    if (!waiting_.empty() && count >= *waiting_.begin())
        changed_.notify_all();
}

void RowProgress::Fail(const QString& why)
{
    Finish(End::Failed, why);
}

void RowProgress::Cancel()
{
    Finish(End::Cancelled, QString());
}

void RowProgress::Finish(End end, const QString& why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (end_ != End::None || complete_.load(std::memory_order_relaxed) == rows_)
        return;
    end_ = end;
    why_ = why;
    changed_.notify_all();
    readerWaits_.notify_all();
}

RowProgress::Outcome RowProgress::WaitFor(int count, int milliseconds) const
{
    count = std::min(count, rows_);
    std::unique_lock<std::mutex> lock(mutex_);
    const auto settled = [this, count] {
        return complete_.load(std::memory_order_relaxed) >= count || end_ != End::None;
    };
    if (!settled()) {
        const auto at = waiting_.insert(count);
        if (count > mostWanted_) {
            mostWanted_ = count;
            readerWaits_.notify_all();
        }
        if (milliseconds < 0)
            changed_.wait(lock, settled);
        else
            changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), settled);
        waiting_.erase(at);
    }
    // Completed rows come before the end: after a failure at 40 rows, a wait for 30 is still Ready
    // and one for 60 is Failed.
    if (complete_.load(std::memory_order_relaxed) >= count)
        return Outcome::Ready;
    switch (end_) {
    case End::Failed:
        return Outcome::Failed;
    case End::Cancelled:
        return Outcome::Cancelled;
    case End::None:
        break;
    }
    return Outcome::Waiting;
}

QString RowProgress::Why() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return why_;
}

int RowProgress::WaitForReaderBeyond(int count, int milliseconds) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto asked = [this, count] { return mostWanted_ > count || end_ != End::None; };
    if (milliseconds < 0)
        readerWaits_.wait(lock, asked);
    else
        readerWaits_.wait_for(lock, std::chrono::milliseconds(milliseconds), asked);
    return mostWanted_;
}

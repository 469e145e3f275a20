#include "host/BackgroundSaveWeighing.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <utility>

#include "threads/StartOnThread.h"

BackgroundSaveWeighing::~BackgroundSaveWeighing()
{
    Cancel();
    runningEnd.Wait();
}

void BackgroundSaveWeighing::Start(Weigh weigh, Weighed weighed)
{
    ++generation;
    Job job{std::move(weigh), std::move(weighed)};
    // Weighings that ran side by side would each take their share of the room they judge
    // by, and the older would tell nothing anyone waits for.
    if (running)
        waiting = std::move(job);
    else
        Run(std::move(job));
}

void BackgroundSaveWeighing::Cancel()
{
    ++generation;
    waiting.reset();
}

void BackgroundSaveWeighing::Run(Job job)
{
    running = true;
    const std::uint64_t started = generation;
    QPointer<BackgroundSaveWeighing> self(this);
    auto body = [self, started, weigh = std::move(job.weigh), weighed = std::move(job.weighed)]() mutable {
        std::optional<QString> note;
        {
            // Let go of here, not wherever this thread's closure goes at last: what the
            // weighing holds (a filter) is its owner's, who waits only for this end.
            const Weigh taken = std::move(weigh);
            try {
                note = taken();
            } catch (...) {
                note.reset();
            }
        }
        // Delivered on the GUI thread, where self may be looked at, and where what weighed
        // holds goes; dropped when the object went meanwhile.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [self, started, note = std::move(note), weighed = std::move(weighed)] {
                    if (self)
                        self->Ended(started, note, weighed);
                },
                Qt::QueuedConnection);
    };
    // A thread of its own, never a place among the worker threads' runs: the preview's
    // render tasks fill them.
    runningEnd = StartOnThread(std::move(body)).End();
}

void BackgroundSaveWeighing::Ended(std::uint64_t started, const std::optional<QString>& note, const Weighed& weighed)
{
    running = false;
    if (waiting) {
        Job next = std::move(*waiting);
        waiting.reset();
        Run(std::move(next));
        return;
    }
    if (started == generation && note && weighed)
        weighed(*note);
}

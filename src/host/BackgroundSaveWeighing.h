#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "threads/WorkEnd.h"

// Weighs, on a thread of its own, whether the photo shown could be saved at its own size
// with the setting the user has come to: the weighing looks at the setting's layer files
// for their sizes, which the GUI thread must not wait for. One weighing runs at a time: one
// asked for while another runs waits for it to end, in the place of any that waited before
// (its setting is older), and the result of a weighing that a later Start or Cancel came
// after is never delivered. Results are delivered on the thread the object lives on (the
// GUI thread), through the application's event queue.
class BackgroundSaveWeighing : public QObject
{
    Q_OBJECT

public:
    // The weighing, run on its thread: the note that the save does not fit, empty where it
    // does, nothing where it could not be weighed. What it throws counts as nothing.
    using Weigh = std::function<std::optional<QString>()>;
    // Runs with the note weighed, on the GUI thread.
    using Weighed = std::function<void(const QString& note)>;

    BackgroundSaveWeighing() = default;
    // Drops the weighing waiting and waits for the one running, which may use what its
    // owner is about to take down.
    ~BackgroundSaveWeighing() override;

    // Weighs as soon as no other weighing runs; weighed runs with the note unless another
    // Start or Cancel comes first, or the weighing gave nothing.
    void Start(Weigh weigh, Weighed weighed);
    // Drops the weighing waiting, and the result of the one running.
    void Cancel();

private:
    struct Job
    {
        Weigh weigh;
        Weighed weighed;
    };

    void Run(Job job);
    // On the GUI thread once the weighing of generation started has ended.
    void Ended(std::uint64_t started, const std::optional<QString>& note, const Weighed& weighed);

    // The weighing asked for last while another ran.
    std::optional<Job> waiting;
    // Whether a weighing runs whose end has not been handled yet.
    bool running = false;
    WorkEnd runningEnd;
    // Counts the Starts and Cancels: a result is delivered only for the latest Start.
    std::uint64_t generation = 0;
};

#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Ends the program on SIGTERM and SIGINT the way Exit does, so that what a clean exit
// removes (the single-instance segment and its semaphore, temporary files of a save under
// way) is removed too. The handler only raises TerminationRequest, which running batches
// answer as a cancel, and writes a byte into a pipe; the pipe wakes the event loop, which
// then quits. Once the program has taken down what it must, EndProgramBy() ends it by the
// signal itself, so that a shell sees a death by that signal (and a loop around the
// program stops on Ctrl-C). One object per program, made after the application object
// and kept until the windows are gone: a signal that comes while they close still waits
// for their clean-up.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the signals' default actions: a later signal ends the program at once.
    ~TerminationSignals() override;

    // False when the pipe could not be made (the signals then keep their default actions).
    bool IsInstalled() const { return notifier_ != nullptr; }

    // Gives the signals their default actions back and answers the first one taken while
    // they were caught, 0 when none was: also one whose wake-up no event loop has seen
    // yet, as when it came while the windows closed. Later calls answer the same.
    int RestoreDefaultActions();

    // Ends the process by signal with its default action, as if the program had never
    // caught it, after writing out what the standard streams still hold.
    [[noreturn]] static void EndProgramBy(int signal);

private:
    void Drain();

    int readEnd_ = -1;
    int takenSignal_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Ends the program on SIGTERM and SIGINT the way Exit does, so that what a clean exit
// removes (the single-instance segment and its semaphore, temporary files of a save under
// way) is removed too. The handler only raises TerminationRequest, which running batches
// answer as a cancel, and writes a byte into a pipe; the pipe wakes the event loop, which
// then quits with the status a shell expects of a program the signal ended (128 + its
// number). One object per program, made after the application object.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the signals' default actions: a later signal ends the program at once.
    ~TerminationSignals() override;

    // False when the pipe could not be made (the signals then keep their default actions).
    bool IsInstalled() const { return notifier_ != nullptr; }
    // 128 + the number of the first signal taken, 0 before any: what the program returns
    // whatever its windows made of the quit (a dialog may end its run with a quit of its own).
    int ExitStatus() const { return exitStatus_; }

private:
    void Drain();

    int readEnd_ = -1;
    int exitStatus_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

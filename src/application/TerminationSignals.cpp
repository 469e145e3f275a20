#include "application/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "output/batch/TerminationRequest.h"

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT};

// The pipe's write end, for the handler; -1 while no object is installed.
volatile std::sig_atomic_t writeEnd = -1;

// Only async-signal-safe calls: an atomic store and write(2). A full pipe already holds a
// wake-up, so a failed write loses nothing.
void OnSignal(int signal)
{
    const int savedErrno = errno;
    TerminationRequest::Request();
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        const ssize_t written = ::write(writeEnd, &byte, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

// A signal the program was started ignoring (an INT for a shell's background job, a
// command under nohup) stays ignored, as the starter asked.
bool StartedIgnoring(int signal)
{
    struct sigaction current = {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SetAction(void (*handler)(int), int signal)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of other threads carry on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

void SetAction(void (*handler)(int))
{
    for (const int signal : HandledSignals)
        if (!StartedIgnoring(signal))
            SetAction(handler, signal);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    SetAction(OnSignal);
}

TerminationSignals::~TerminationSignals()
{
    RestoreDefaultActions();
}

int TerminationSignals::RestoreDefaultActions()
{
    if (!notifier_)
        return takenSignal_;
    // First the actions, then the pipe: a signal that comes in between is either in the
    // pipe already or ends the program at once.
    SetAction(SIG_DFL);
    notifier_.reset();
    Drain();
    const int ownWriteEnd = writeEnd;
    writeEnd = -1;
    ::close(ownWriteEnd);
    ::close(readEnd_);
    readEnd_ = -1;
    return takenSignal_;
}

void TerminationSignals::EndProgramBy(int signal)
{
    std::fflush(nullptr);
    SetAction(SIG_DFL, signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Only where the signal's default action does not end a process.
    std::_Exit(128 + signal);
}

void TerminationSignals::Drain()
{
    unsigned char taken[16];
    ssize_t count;
    while ((count = ::read(readEnd_, taken, sizeof taken)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (takenSignal_ == 0)
                takenSignal_ = taken[i];
            // Every event loop of the GUI thread ends, dialogs' and message boxes' too, and
            // none starts again; the batch under way has already seen the request.
            const int status = 128 + taken[i];
            if (!QCoreApplication::instance())
                continue;
            QCoreApplication::exit(status);
            // A signal taken before the main loop started ends that loop as soon as it runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
        }
    }
}

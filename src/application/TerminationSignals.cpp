#include "application/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "output/TerminationRequest.h"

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

void SetAction(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of other threads carry on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals)
        if (!StartedIgnoring(signal))
            ::sigaction(signal, &action, nullptr);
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
    if (!notifier_)
        return;
    SetAction(SIG_DFL);
    notifier_.reset();
    const int ownWriteEnd = writeEnd;
    writeEnd = -1;
    ::close(ownWriteEnd);
    ::close(readEnd_);
}

void TerminationSignals::Drain()
{
    unsigned char taken[16];
    ssize_t count;
    while ((count = ::read(readEnd_, taken, sizeof taken)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            // Every event loop of the GUI thread ends, dialogs' and message boxes' too, and
            // none starts again; the batch under way has already seen the request.
            const int status = 128 + taken[i];
            if (exitStatus_ == 0)
                exitStatus_ = status;
            QCoreApplication::exit(status);
            // A signal taken before the main loop started ends that loop as soon as it runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
        }
    }
}

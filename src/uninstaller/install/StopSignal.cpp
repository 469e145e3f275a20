/*
 * The handler only notes a signal's number in a flag, and the running work asks for it with Caught
 * between its steps.
 */
#include "uninstaller/install/StopSignal.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t caught = 0;

void Note(int signal)
{
    // The first signal stays noted, so a later one does not change the reported stop.
    if (caught == 0)
        caught = signal;
}

} // namespace

namespace StopSignal {

void Catch()
{
    struct sigaction action = {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

int Caught()
{
    return caught;
}

const char* NameOf(int signal)
{
    switch (signal) {
    case SIGINT:
        return "INT";
    case SIGHUP:
        return "HUP";
    default:
        return "TERM";
    }
}

} // namespace StopSignal

#pragma once

// A request from outside the program (SIGTERM, SIGINT) that it end soon. Running batches
// answer it as a cancel: the render and the read stop at their next check, what is being
// written is finished or its temporary removed, and the program ends as after Exit. The
// flag is never cleared: a program asked to end starts no new work.
class TerminationRequest
{
public:
    // Safe to call from a signal handler.
    static void Request() noexcept;
    static bool IsRequested() noexcept;
};

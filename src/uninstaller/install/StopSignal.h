#pragma once

// A stop asked for by a signal (INT, TERM or HUP), noted rather than obeyed at once: the
// install ends where it can say truthfully what it leaves, its private folder removed, instead
// of anywhere halfway through a file.
namespace StopSignal {

// Notes those signals from now on.
void Catch();
// The signal that asked for the stop; 0 while none has.
int Caught();
// Its name without "SIG" ("TERM").
const char* NameOf(int signal);

} // namespace StopSignal

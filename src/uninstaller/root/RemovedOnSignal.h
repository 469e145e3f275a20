#pragma once

#include <string>

// A folder of root's own making for one run that goes however the run ends: a signal that
// ends the root part (an administrator's Ctrl+C, a closed terminal, a kill other than
// SIGKILL, a crash) first removes the folder with whatever is in it, and then ends the
// process as the signal would have, with the shell's usual status. Only calls the system
// allows in a signal handler are made then, and the folder is reached through descriptors
// opened when it was made: its name is never looked up again. A line on standard error says
// when it could not be removed whole.
//
// One folder at a time: the runtime folder of a user's part that stays root.
namespace RemovedOnSignal {

// From now on a signal removes the folder name, made by this process in the open folder
// parent, which folder is open on; both descriptors stay open until Disarm.
void Arm(int parent, int folder, const std::string& name, const std::string& shownPath);
// The folder is the caller's to remove again (or gone): signals end the process as before.
void Disarm();

} // namespace RemovedOnSignal

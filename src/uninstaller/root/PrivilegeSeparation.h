#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "uninstaller/root/RuntimeFolder.h"

// How brevane-uninstall splits itself in two before it does anything else:
//
// - the root part: this very program started again at once (same process, same id), from a
//   sealed copy of itself in memory where the system allows, before
//   anything of the caller's session can reach a library, with an empty environment but for
//   a fixed PATH and HOME=/root, and no display, no GUI libraries, no user's folders; it reads
//   the installation record and removes what the installation put where nobody but root can
//   change it. The caller's environment comes with it as bytes, for the user's part alone;
// - the user's part: brevane-uninstall-user, beside this program, started by the root part
//   in a child that has wholly become the user who started the uninstaller (InvokingUser),
//   with that user's own environment; it asks, shows the messages and does what lies in the
//   user's own folders.
//
// They talk over a socket pair (PartChannel). Run by a user other than root, both parts
// are that user; started by root with no other user known, the user's part stays root, is
// named so on standard error, and acts only where no one else can change the way.
namespace PrivilegeSeparation {

// The first argument that marks the root part's start, followed by the descriptor of the
// sealed memory file that holds the caller's environment and the descriptor of the program
// file the system started; the uninstaller's own arguments follow.
extern const char* const RootPartMark;

// The first thing the program does: starts itself again as the root part, its arguments and
// the caller's environment handed on as bytes, with nothing converted, no locale and no
// library asked before. Returns only when that failed, with the exit code.
int StartRootPart(int argc, char** argv);

// What the root part is handed at its start: its arguments (the program's name first, the
// mark and the descriptors taken out), the caller's environment ("NAME=value"), and where the
// program it was started from lies, as the system names that file (empty where it has been
// removed since): the part itself may run from a copy in memory, which lies nowhere.
struct RootPartStart
{
    std::vector<std::string> arguments;
    std::vector<std::string> callersEnvironment;
    std::string program;
};

// In the root part: what it was handed; false when it was not started by StartRootPart, but
// by a caller who gave the mark itself: its environment (environ) is not the root part's, the
// first descriptor is no sealed memory file of this process's user, or the second no program
// file. Both descriptors are closed.
bool TakeRootPartStart(int argc, char** argv, char** environment, RootPartStart& start);

// The user's part, once started: the socket to talk to it over, the pipe it writes its
// standard output and error on, its process, and the pipe on which the child that starts it
// says why it could not (ExitStatus::CouldNotBecome or CouldNotStart; nothing comes once
// the part has started).
struct UserPartStart
{
    int channel = -1;
    int output = -1;
    int startReport = -1;
    pid_t process = -1;
    // The runtime folder root made for a part that stays root; removed when this goes, which
    // is once the part has ended.
    std::shared_ptr<RuntimeFolder> runtimeFolder;
};

// In the root part: starts brevane-uninstall-user, which lies in programFolder beside this
// program, in a child that has become the user the caller's environment or controlling
// terminal names (or that stays root when there is none, saying so), from a sealed copy of it
// in memory where the system allows, with programFolder as its argument. Answers nothing with
// started filled in, or the exit code when it could not be started.
std::optional<int> StartUserPart(const std::vector<std::string>& callersEnvironment, const std::string& programFolder,
                                 UserPartStart& started);

} // namespace PrivilegeSeparation

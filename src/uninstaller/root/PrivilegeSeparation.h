#pragma once

#include <QStringList>

// How brevane-uninstall splits itself in two before it does anything else:
//
// - the root part: this very program started again (same process, same id) with an empty
//   environment but for a fixed PATH and HOME=/root, and no display, no GUI libraries, no
//   user's folders; it reads the installation record and removes what the installation
//   put where nobody but root can change it;
// - the user's part: brevane-uninstall-user, beside this program, started in a child that
//   has wholly become the user who started the uninstaller (InvokingUser), with that
//   user's own environment; it asks, shows the messages and does what lies in the user's
//   own folders.
//
// They talk over a socket pair (PartChannel). Run by a user other than root, both parts
// are that user; started by root with no other user known, the user's part stays root, is
// named so on standard error, and acts only where no one else can change the way.
namespace PrivilegeSeparation {

// The first argument that marks the root part's start, followed by its channel's
// descriptor, the descriptor of the pipe the user's part writes its standard output and
// error on, and the user's part's process id; the uninstaller's own arguments follow.
extern const char* const RootPartMark;

// Splits the process as above; returns only when that failed, with the exit code.
int Start(int argc, char** argv);

// What the root part is handed at its start.
struct RootPartStart
{
    int channel = -1;
    int output = -1;
    long userPart = 0;
};

// In the root part: what it is handed, taken from its arguments, which lose them; false
// when they are not the root part's.
bool TakeRootPartArguments(QStringList& arguments, RootPartStart& start);

} // namespace PrivilegeSeparation

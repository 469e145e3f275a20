#pragma once

#include <initializer_list>

// What a child that is to start the user's part closes of what it inherited from root: every
// descriptor from a number on (root's files, a terminal, whatever a root shell had open),
// but those it still needs. Calls only the system, as a child of a fork should.
namespace InheritedDescriptors {

// Closes every descriptor from first on but those kept (none of which may be below first). Where
// close_range() is refused, each is closed in turn, up to the size of this process's table
// of descriptors, which no open descriptor reaches whatever the limit on open files says now.
// False when that size cannot be told either: then some may be open still, and the child
// must not start the user's part.
bool CloseAllFrom(int first, std::initializer_list<int> kept);

} // namespace InheritedDescriptors

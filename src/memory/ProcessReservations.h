#pragma once

#include <cstddef>

// Keeps what the process reserves of its address space for each thread small: under an
// address-space limit (`ulimit -v`, as shared machines set) every reservation counts in
// full, used or not, and the room a photo needs goes to them. Call it first thing in main,
// before any thread starts; it holds for every thread started after, the toolkit's too.
//
// - The C library's allocator, left to itself, gives every thread that allocates an arena of
//   its own, each a 64 MB reservation (up to eight per processor): one photo open held
//   1.3 GB of them. The threads share MallocArenas.
// - A thread's stack is reserved whole: 8 MB each where the shell's stack limit says so.
//   Threads get ThreadStackBytes.
void KeepReservationsSmall();

// The allocator's arenas, its main one included: the other threads share one beside the
// main thread's. Small allocations rarely meet on an arena's lock, since each thread keeps a
// cache of its own for them, and the pixels, the large allocations, are mapped apart from
// the arenas (PixelMemoryPool): the batch's time was measured unchanged with it.
constexpr int MallocArenas = 2;
// The C library's own default for a thread's stack where no stack limit is set: what
// libraries are written to live in.
constexpr std::size_t ThreadStackBytes = std::size_t(2) << 20;

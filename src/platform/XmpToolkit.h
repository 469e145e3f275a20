#pragma once

#include <mutex>

// The XMP toolkit is not safe to enter from two threads at once, and textures read their
// metadata on pool threads while photos load on the GUI thread. Every call into it goes
// through XmpPacket and XmpFile, which hold this one process-wide lock for the call.
class XmpToolkit
{
public:
    // Recursive, so that a whole read or write may hold it around the single calls.
    static std::recursive_mutex& Mutex();
    // Initialises the toolkit (reference-counted by the toolkit, never shut down);
    // false when it cannot start.
    static bool Initialize();
    // The toolkit's error code of the last failed call on this thread; 0 for none.
    static int LastError();
};

using XmpLock = std::lock_guard<std::recursive_mutex>;

#pragma once

#include <mutex>
#include <streambuf>

// Holds the XMP toolkit's process-wide lock (XmpToolkit::Mutex) for a call or a whole read
// or write. The toolkit prints its parser's complaints ("Duplicate property or field node")
// on the standard error stream, where the program has already said in its own words what
// it left out: while the outermost lock of the process is held, that stream goes nowhere.
// Nothing of the program's own writes to it.
class XmpLock
{
public:
    explicit XmpLock(std::recursive_mutex& mutex);
    ~XmpLock();
    XmpLock(const XmpLock&) = delete;
    XmpLock& operator=(const XmpLock&) = delete;

private:
    std::lock_guard<std::recursive_mutex> lock_;
    std::streambuf* standardError_ = nullptr;
    bool outermost_ = false;
};

#pragma once

#include <csetjmp>
#include <utility>

// Runs body; false when a C library's error handler long-jumped to jump from inside it
// (libjpeg and libpng report errors through a handler that must not return). The jump
// skips the body's own frames, so body must not own anything with a destructor.
template <class Body>
bool RunUntilLongJump(std::jmp_buf& jump, Body&& body)
{
    if (setjmp(jump) != 0)
        return false;
    std::forward<Body>(body)();
    return true;
}

#pragma once

// The program's one handler of a failed internal check. It writes "Assertion failed on
// line <line> in file <file> (function <function>)." to the debug output and asks the
// user, in a box on the GUI thread, whether to go on seeing such failures; No silences
// every later report of the process. With a debugger attached the box offers to stop in
// it, in the thread that made the report.
//
// Any thread may report. A worker thread's report is carried to the GUI thread, and the
// worker waits for the answer once the GUI thread has taken it up. Should the GUI thread
// not take it up within a moment (it may itself be waiting for that very worker), the
// worker goes on without the answer and the box follows once the GUI thread is free:
// a report never deadlocks the program. Worker reports are shown one at a time.
//
// answer is for the GUI thread's half of a worker's report: when set, the box's answer
// is stored there instead of being acted on.
void ReportAssertionFailure(const char* file, unsigned int line, const char* function, int* answer = nullptr);

// Reports a failed check with the place it stands in; the check runs in every build.
#define BV_ASSERT(condition)                                                                                 \
    ((condition) ? void(0) : ReportAssertionFailure(__FILE__, __LINE__, static_cast<const char*>(Q_FUNC_INFO)))

#pragma once

#include <atomic>
#include <chrono>

class QString;
class QWidget;

// How a failed assertion asks the user whether to go on seeing such failures, whether the
// user said no, and the debugger it may hand over to. Tests install a replacement that
// answers and records instead of showing a box or stopping the process.
class AssertionPrompt
{
public:
    // The answer of the extra button that hands over to the debugger.
    static constexpr int DebuggerAnswer = -1;

    virtual ~AssertionPrompt() = default;

    // A modal warning box over parent: the title, the message, the question "Continue
    // viewing failed assertions?", Yes (the default) and No, and when offerDebugger a
    // "Debugger" button. Answers QMessageBox::Yes, QMessageBox::No or DebuggerAnswer.
    // GUI thread only.
    virtual int Ask(QWidget* parent, const QString& title, const QString& message, bool offerDebugger);
    // Without a widget application no box can be shown: the message goes to standard
    // error titled "Assertion", and the answer is to go on (QMessageBox::Yes).
    virtual int AskWithoutApplication(const QString& message, bool offerDebugger);

    // Once the user answers No, no report asks again: for the rest of the process with
    // the real prompt, for its own life with a replacement. Any thread may ask.
    bool Silenced() const { return silenced; }
    void Silence() { silenced = true; }

    // Whether a debugger traces the process.
    virtual bool IsDebuggerAttached();
    // Stops the calling thread in the attached debugger.
    virtual void BreakIntoDebugger();

    // How long a worker's report waits for the GUI thread to take it up before the worker
    // goes on without the answer. The GUI thread handles events many times a second unless
    // it is busy or waits for pool work itself; past this the worker goes on rather than
    // risk waiting on a thread that waits on it.
    virtual std::chrono::milliseconds WorkerPickUpTime() const { return std::chrono::milliseconds(500); }

    // The prompt in use: the replacement when one is installed, else the real one.
    static AssertionPrompt& Current();
    // Installs a replacement (not owned); null goes back to the real prompt. Install it
    // before the threads that may report start.
    static void Install(AssertionPrompt* replacement);

private:
    std::atomic<bool> silenced{false};
};

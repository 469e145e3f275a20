/*
 * Asks about a failed assertion in a modal box or answers for the user on standard error, and
 * detects and stops in a debugger by way of /proc and a signal. Callers get the object from
 * Current(), which reads one atomic pointer set by Install(), so a replacement counts from the
 * next call of Current() on.
 */
#include "application/assertions/AssertionPrompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {
std::atomic<AssertionPrompt*> installed{nullptr};
}

int AssertionPrompt::Ask(QWidget* parent, const QString& title, const QString& message, bool offerDebugger)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setInformativeText(QCoreApplication::translate("QObject", "Continue viewing failed assertions?"));
    QPushButton* debugger = nullptr;
    if (offerDebugger)
        debugger = box.addButton(QCoreApplication::translate("QObject", "Debugger"), QMessageBox::ActionRole);
    box.exec();
    // The null check matters: with no debugger button, a null clickedButton() would otherwise
    // compare equal and answer DebuggerAnswer.
    if (debugger && box.clickedButton() == debugger)
        return DebuggerAnswer;
    return box.standardButton(box.clickedButton());
}

int AssertionPrompt::AskWithoutApplication(const QString& message, bool)
{
    std::fprintf(stderr, "Assertion: %s\n", qUtf8Printable(message));
    return QMessageBox::Yes;
}

bool AssertionPrompt::IsDebuggerAttached()
{
    // Linux names the tracing process, 0 for none, in the process's status.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // A blank line still holds its newline, so an empty result means the end of the file.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    return false;
}

void AssertionPrompt::BreakIntoDebugger()
{
    // Untraced, SIGTRAP's default action ends the process, so check IsDebuggerAttached() first.
    std::raise(SIGTRAP);
}

AssertionPrompt& AssertionPrompt::Current()
{
    // Never destroyed: an assertion may fail on a thread still working as the program ends.
    static AssertionPrompt* const realPrompt = new AssertionPrompt;
    AssertionPrompt* replacement = installed.load();
    return replacement ? *replacement : *realPrompt;
}

void AssertionPrompt::Install(AssertionPrompt* replacement)
{
    installed.store(replacement);
}

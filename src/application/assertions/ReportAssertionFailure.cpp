#include "application/assertions/ReportAssertionFailure.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "application/assertions/AssertionPrompt.h"
#include "application/assertions/DebugTrace.h"

namespace {

// Worker threads report one at a time: the next waits here while the user answers. The
// locks here are the standard library's, whose hand-overs the race detector sees.
std::mutex assertionMutex;

QString AssertionMessage(const QByteArray& file, unsigned int line, const QByteArray& function)
{
    return QStringLiteral("Assertion failed on line %1 in file %2 (function %3).")
        .arg(line)
        .arg(QString::fromLatin1(file), QString::fromLatin1(function));
}

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

// Yes changes nothing; No silences later reports; the debugger button stops this thread.
void ActOnAnswer(int answer)
{
    if (answer == QMessageBox::Yes)
        return;
    if (answer == QMessageBox::No)
        AssertionPrompt::Current().Silence();
    else if (AssertionPrompt::Current().IsDebuggerAttached())
        AssertionPrompt::Current().BreakIntoDebugger();
}

// A worker's report on its way to the GUI thread and the answer on its way back.
struct PendingReport
{
    enum State { Waiting, Shown, Answered, Withdrawn };
    std::mutex lock;
    std::condition_variable changed;
    State state = Waiting;
    int answer = QMessageBox::Yes;
};

// The GUI thread's half of a worker's report.
void ShowWorkerReport(const std::shared_ptr<PendingReport>& report, const QByteArray& file, unsigned int line,
                      const QByteArray& function)
{
    {
        const std::lock_guard<std::mutex> lock(report->lock);
        if (report->state == PendingReport::Waiting) {
            report->state = PendingReport::Shown;
            report->changed.notify_all();
        }
    }
    int answer = QMessageBox::Yes;
    ReportAssertionFailure(file.constData(), line, function.constData(), &answer);
    std::unique_lock<std::mutex> lock(report->lock);
    if (report->state == PendingReport::Shown) {
        report->answer = answer;
        report->state = PendingReport::Answered;
        report->changed.notify_all();
        return;
    }
    // The worker went on without waiting: the answer counts as one given here.
    lock.unlock();
    ActOnAnswer(answer);
}

void ReportFromWorker(const QByteArray& file, unsigned int line, const QByteArray& function)
{
    const std::lock_guard<std::mutex> serialise(assertionMutex);
    if (AssertionPrompt::Current().Silenced())
        return;
    auto report = std::make_shared<PendingReport>();
    const bool posted = QMetaObject::invokeMethod(
        QCoreApplication::instance(), [report, file, line, function] { ShowWorkerReport(report, file, line, function); },
        Qt::QueuedConnection);
    if (!posted)
        return;

    std::unique_lock<std::mutex> lock(report->lock);
    const auto pickedUp = [&report] { return report->state != PendingReport::Waiting; };
    report->changed.wait_for(lock, AssertionPrompt::Current().WorkerPickUpTime(), pickedUp);
    if (report->state == PendingReport::Waiting) {
        report->state = PendingReport::Withdrawn;
        return;
    }
    // The box is up: the GUI thread runs its event loop until the user answers.
    report->changed.wait(lock, [&report] { return report->state != PendingReport::Shown; });
    const int answer = report->answer;
    lock.unlock();
    ActOnAnswer(answer);
}

} // namespace

void ReportAssertionFailure(const char* file, unsigned int line, const char* function, int* answer)
{
    const QString message = AssertionMessage(file, line, function);
    const bool guiThread = OnGuiThread();
    if (guiThread)
        DebugTrace(message);
    AssertionPrompt& prompt = AssertionPrompt::Current();
    if (prompt.Silenced())
        return;

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ActOnAnswer(prompt.AskWithoutApplication(message, prompt.IsDebuggerAttached()));
        return;
    }
    if (!guiThread) {
        ReportFromWorker(file, line, function);
        return;
    }
    const int result =
        prompt.Ask(QApplication::activeWindow(), QCoreApplication::applicationName(), message, prompt.IsDebuggerAttached());
    if (answer)
        *answer = result;
    else
        ActOnAnswer(result);
}

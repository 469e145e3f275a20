#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "application/assertions/AssertionPrompt.h"
#include "application/assertions/ReportAssertionFailure.h"
#include "threads/StartOnThread.h"

namespace {

// Answers the box without showing it, from any thread, and records who asked and who
// broke into the debugger.
class RecordingPrompt : public AssertionPrompt
{
public:
    struct Question
    {
        QString title;
        QString message;
        bool offeredDebugger;
        QThread* thread;
    };

    RecordingPrompt() { Install(this); }
    ~RecordingPrompt() override { Install(nullptr); }

    int Ask(QWidget*, const QString& title, const QString& message, bool offerDebugger) override
    {
        const QMutexLocker lock(&mutex);
        questions.append({title, message, offerDebugger, QThread::currentThread()});
        return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
    }
    bool IsDebuggerAttached() override { return debuggerAttached; }
    std::chrono::milliseconds WorkerPickUpTime() const override { return pickUpTime; }
    void BreakIntoDebugger() override
    {
        const QMutexLocker lock(&mutex);
        breaks.append(QThread::currentThread());
    }

    QList<Question> Questions()
    {
        const QMutexLocker lock(&mutex);
        return questions;
    }
    QList<QThread*> Breaks()
    {
        const QMutexLocker lock(&mutex);
        return breaks;
    }

    QList<int> answers;
    std::atomic<bool> debuggerAttached{false};
    // The tests' GUI thread handles events while a worker reports, however slowly a loaded
    // machine or a sanitizer runs it: a worker waits for it unless a test says otherwise.
    std::chrono::milliseconds pickUpTime{std::chrono::minutes(10)};

private:
    QMutex mutex;
    QList<Question> questions;
    QList<QThread*> breaks;
};

// The debug output written while it lives.
class CapturedDebugOutput
{
public:
    CapturedDebugOutput()
    {
        captured().clear();
        previous = qInstallMessageHandler(&Capture);
    }
    ~CapturedDebugOutput() { qInstallMessageHandler(previous); }
    QStringList Lines()
    {
        const QMutexLocker lock(&mutex());
        return captured();
    }

private:
    static void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        const QMutexLocker lock(&mutex());
        captured() << text;
    }
    static QStringList& captured()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    QtMessageHandler previous;
};

const char* const Message = "Assertion failed on line 12 in file a (function f).";

// Reports from a thread of its own while the GUI thread keeps handling events.
void ReportFromWorkerThread(int count = 1)
{
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < count; ++i)
        workers.emplace_back([&done] {
            ReportAssertionFailure("a", 12, "f");
            ++done;
        });
    EXPECT_TRUE(QTest::qWaitFor([&done, count] { return done == count; }, 10000));
    for (std::thread& worker : workers)
        worker.join();
}

TEST(ReportAssertionFailure, OnTheGuiThreadWritesTheLineAndAsksWithTheApplicationsName)
{
    RecordingPrompt prompt;
    CapturedDebugOutput output;
    ReportAssertionFailure("a", 12, "f");
    EXPECT_EQ(output.Lines(), QStringList{Message});
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(prompt.Questions()[0].message, Message);
    EXPECT_FALSE(prompt.Questions()[0].offeredDebugger);
}

// What the answer on the GUI thread does to the next reports, from either thread.
TEST(ReportAssertionFailure, AnswersDecideWhetherLaterReportsAsk)
{
    const struct
    {
        const char* name;
        int answer;
        bool debugger;
        int questionsAfterThreeReports;
        int breaks;
    } cases[] = {
        {"yes keeps asking", QMessageBox::Yes, false, 3, 0},
        {"no silences every later report", QMessageBox::No, false, 1, 0},
        {"the debugger button stops and keeps asking", AssertionPrompt::DebuggerAnswer, true, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrompt prompt;
        prompt.debuggerAttached = c.debugger;
        prompt.answers = {c.answer};
        CapturedDebugOutput output;
        ReportAssertionFailure("a", 12, "f");
        ReportAssertionFailure("a", 12, "f");
        ReportFromWorkerThread();
        EXPECT_EQ(prompt.Questions().size(), c.questionsAfterThreeReports);
        EXPECT_EQ(prompt.Breaks().size(), c.breaks);
        EXPECT_EQ(prompt.Questions()[0].offeredDebugger, c.debugger);
        // The GUI thread's reports always leave their line; a worker's only when shown.
        EXPECT_EQ(output.Lines().size(), c.answer == QMessageBox::No ? 2 : 3);
    }
}

TEST(ReportAssertionFailure, AWorkersReportIsAskedOnTheGuiThreadAndBreaksInTheWorker)
{
    RecordingPrompt prompt;
    prompt.debuggerAttached = true;
    prompt.answers = {AssertionPrompt::DebuggerAnswer};
    CapturedDebugOutput output;
    QThread* worker = nullptr;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        worker = QThread::currentThread();
        ReportAssertionFailure("a", 12, "f");
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&done] { return bool(done); }, 10000));
    thread.join();
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(prompt.Breaks(), QList<QThread*>{worker});
    EXPECT_EQ(output.Lines(), QStringList{Message});
}

TEST(ReportAssertionFailure, WorkersReportOneAtATimeAndNoEndsTheRest)
{
    RecordingPrompt prompt;
    prompt.answers = {QMessageBox::No};
    ReportFromWorkerThread(4);
    EXPECT_EQ(prompt.Questions().size(), 1);
}

// The GUI thread waits, without handling events, for pool work that reports a failure:
// the report must not wait for the GUI thread for ever. Its box follows once the GUI
// thread handles events again.
TEST(ReportAssertionFailure, NoDeadlockWhenTheGuiThreadWaitsForTheReportingWorker)
{
    RecordingPrompt prompt;
    prompt.pickUpTime = std::chrono::milliseconds(200);
    std::promise<void> reported;
    std::future<void> finished = reported.get_future();
    Pending<void> work = StartOnThread([&reported] {
        ReportAssertionFailure("a", 12, "f");
        reported.set_value();
    });
    const bool returned = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    EXPECT_TRUE(prompt.Questions().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&prompt] { return prompt.Questions().size() == 1; }, 5000));
    work.Wait();
}

} // namespace

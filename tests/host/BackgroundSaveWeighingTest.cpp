// The save of the photo shown, weighed again in the background as its setting changes: one
// weighing at a time, the latest asked for told and no other, nothing told once cancelled
// or once the object went.

#include <QCoreApplication>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

#include "host/BackgroundSaveWeighing.h"
#include "threads/StartOnThread.h"

namespace {

// Weighings that each hold until the test releases them, and what became of them.
class Weighings
{
public:
    // A weighing named name that tells name as its note once released.
    BackgroundSaveWeighing::Weigh Held(const QString& name)
    {
        return [this, name]() -> std::optional<QString> {
            const int running = ++runningNow;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ran << name;
                mostAtOnce = std::max(mostAtOnce, running);
            }
            started.release();
            release.acquire();
            --runningNow;
            return name;
        };
    }
    BackgroundSaveWeighing::Weighed Told()
    {
        return [this](const QString& note) { told << note; };
    }
    QStringList Ran()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return ran;
    }
    int MostAtOnce()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return mostAtOnce;
    }

    QSemaphore started;
    QSemaphore release;
    QStringList told;

private:
    std::atomic<int> runningNow{0};
    std::mutex mutex;
    QStringList ran;
    int mostAtOnce = 0;
};

// Processes events until the weighing told count notes; false when none came in a long time.
bool WaitUntilTold(const Weighings& weighings, int count)
{
    return QTest::qWaitFor([&] { return weighings.told.size() >= count; }, 30000);
}

} // namespace

// Settings chosen while a weighing runs wait for it, only the latest of them is weighed
// after it, and only that one is told: the one running and the ones passed over were
// weighed for settings the user has left.
TEST(BackgroundSaveWeighing, OnlyTheLatestSettingIsWeighedAfterTheOneRunningAndTold)
{
    Weighings weighings;
    BackgroundSaveWeighing weighing;
    weighing.Start(weighings.Held("first"), weighings.Told());
    ASSERT_TRUE(weighings.started.tryAcquire(1, 30000)) << "the first weighing never started";
    weighing.Start(weighings.Held("second"), weighings.Told());
    weighing.Start(weighings.Held("third"), weighings.Told());
    weighings.release.release(3);
    ASSERT_TRUE(WaitUntilTold(weighings, 1)) << "the latest weighing was never told";
    EXPECT_EQ(weighings.told.join(", ").toStdString(), "third");
    EXPECT_EQ(weighings.Ran().join(", ").toStdString(), "first, third");
    EXPECT_EQ(weighings.MostAtOnce(), 1);
}

// A weighing cancelled is not told, whether it ran alone or another waited behind it, and
// the one waiting is not run (the photo they were for was turned away from); one asked for
// afterwards is weighed and told.
TEST(BackgroundSaveWeighing, NothingCancelledIsTold)
{
    Weighings weighings;
    BackgroundSaveWeighing weighing;
    for (const bool oneWaits : {false, true}) {
        SCOPED_TRACE(oneWaits ? "another waiting" : "alone");
        weighing.Start(weighings.Held("cancelled"), weighings.Told());
        ASSERT_TRUE(weighings.started.tryAcquire(1, 30000)) << "the weighing never started";
        if (oneWaits)
            weighing.Start(weighings.Held("waiting"), weighings.Told());
        weighing.Cancel();
        weighings.release.release();
        // Its end, and what it would tell, are in the event queue once its thread has ended.
        WaitForWorksOnThreads();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(weighings.told.join(", ").toStdString(), "");
    }
    EXPECT_EQ(weighings.Ran().join(", ").toStdString(), "cancelled, cancelled");

    weighing.Start(weighings.Held("after"), weighings.Told());
    weighings.release.release();
    ASSERT_TRUE(WaitUntilTold(weighings, 1)) << "the weighing after the cancel was never told";
    EXPECT_EQ(weighings.told.join(", ").toStdString(), "after");
    EXPECT_EQ(weighings.Ran().join(", ").toStdString(), "cancelled, cancelled, after");
}

// The object that goes while a weighing runs (the program quits) waits for it to end, and
// its result is told to no one.
TEST(BackgroundSaveWeighing, GoingWhileAWeighingRunsWaitsForItAndTellsNothing)
{
    Weighings weighings;
    std::atomic<bool> ended{false};
    auto weighing = std::make_unique<BackgroundSaveWeighing>();
    const BackgroundSaveWeighing::Weigh held = weighings.Held("running");
    weighing->Start(
        [&held, &ended] {
            const std::optional<QString> note = held();
            ended = true;
            return note;
        },
        weighings.Told());
    ASSERT_TRUE(weighings.started.tryAcquire(1, 30000)) << "the weighing never started";
    // Released from elsewhere, before or while the object goes.
    std::thread releaser([&weighings] { weighings.release.release(); });
    weighing.reset();
    EXPECT_TRUE(ended) << "the object went before the weighing it started had ended";
    releaser.join();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(weighings.told.join(", ").toStdString(), "");
}

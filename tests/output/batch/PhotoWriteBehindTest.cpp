#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "output/batch/PhotoWriteBehind.h"

namespace {

// A write that waits until the test lets it go, so that what runs meanwhile is known.
struct HeldWrite
{
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    PhotoWriteBehind::Write Body(const QString& answer)
    {
        return [this, answer] {
            started.set_value();
            released.wait();
            return answer;
        };
    }
};

TEST(PhotoWriteBehindTest, StartReturnsWhileTheWriteRunsAndFinishWaitsForItsAnswer)
{
    PhotoWriteBehind writer;
    HeldWrite held;
    std::future<void> started = held.started.get_future();

    writer.Start(held.Body("Unable to save 'a'\n"));
    // The caller is back while the write still waits: the next photo can render meanwhile.
    started.wait();
    EXPECT_TRUE(writer.Pending());
    held.release.set_value();

    EXPECT_EQ(writer.Finish(), QString("Unable to save 'a'\n"));
    EXPECT_FALSE(writer.Pending());
    EXPECT_EQ(writer.Finish(), QString()) << "nothing is pending after the answer was taken";
}

TEST(PhotoWriteBehindTest, OneWriteAtATimeAndNoneOutlivesTheWriter)
{
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> finished{0};
    auto write = [&] {
        const int now = ++running;
        int most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        --running;
        ++finished;
        return QString();
    };
    {
        PhotoWriteBehind writer;
        for (int i = 0; i < 4; ++i)
            writer.Start(write);
    }
    EXPECT_EQ(finished.load(), 4) << "the writer's end waits for the last write";
    EXPECT_EQ(mostAtOnce.load(), 1);
}

// The GUI thread waits for a write serving its events: the window paints and Cancel
// works. The write here ends only once an event posted before the wait is handled (or
// after a long while, which the answer then tells).
TEST(PhotoWriteBehindTest, FinishServesEventsWhileItWaits)
{
    PhotoWriteBehind writer;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    writer.Start([released] {
        const bool let = released.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        return let ? QString() : QString("held to its end\n");
    });
    QTimer::singleShot(0, [&release] { release.set_value(); });

    EXPECT_EQ(writer.Finish(), QString());
}

} // namespace

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "threads/StartOnThread.h"

namespace {

// A starter that has no thread to give, as when the system's limit is reached.
void RefuseThread(std::function<void()>)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

TEST(StartOnThreadTest, TheWorkRunsOnceOnAThreadOfItsOwnOrHereWhenNoneCanBeStarted)
{
    const struct
    {
        const char* name;
        bool threadGiven;
    } cases[] = {{"a thread given", true}, {"no thread to give", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> runs{0};
        std::thread::id ranOn;
        auto holding = std::make_shared<int>(7);
        const std::weak_ptr<int> held = holding;
        std::future<int> answer = StartOnThread(
            [&runs, &ranOn, holding = std::move(holding)] {
                ++runs;
                ranOn = std::this_thread::get_id();
                return *holding * 6;
            },
            c.threadGiven ? ThreadStarter(StartDetachedThread) : ThreadStarter(RefuseThread));

        if (!c.threadGiven) {
            // Ready at once: a wait loop polling it ends on its first look.
            EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        }
        EXPECT_EQ(answer.get(), 42);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ranOn == std::this_thread::get_id(), !c.threadGiven);
        EXPECT_TRUE(held.expired()) << "what the work holds is let go before its answer is ready";
    }
}

// A failure of the work itself, a std::system_error included, is its answer: it is neither
// taken for a thread that could not be started (and run again here) nor thrown at the
// caller that started it.
TEST(StartOnThreadTest, TheWorksOwnFailureTravelsInItsFutureAndTheWorkRunsOnce)
{
    for (const bool threadGiven : {true, false}) {
        SCOPED_TRACE(threadGiven ? "a thread given" : "no thread to give");
        std::atomic<int> runs{0};
        std::future<void> answer;
        EXPECT_NO_THROW(answer = StartOnThread(
                            [&runs] {
                                ++runs;
                                throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
                            },
                            threadGiven ? ThreadStarter(StartDetachedThread) : ThreadStarter(RefuseThread)));
        try {
            answer.get();
            ADD_FAILURE() << "the work's failure was lost";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code(), std::make_error_code(std::errc::no_space_on_device));
        }
        EXPECT_EQ(runs, 1);
    }
}

} // namespace

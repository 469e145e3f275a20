#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "threads/WorkerPool.h"

namespace {

// How a pool gets its threads: as the system gives them, or not at all, as when its limit
// is reached or there is not even the memory to ask.
struct Starting
{
    const char* name;
    ThreadStarter starter;
};

const Starting startings[] = {
    {"threads given", StartDetachedThread},
    {"no thread to give",
     [](std::function<void()>) {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
     }},
    {"no memory for a thread", [](std::function<void()>) { throw std::bad_alloc(); }},
};

// Every item runs exactly once, on the pool's threads and the caller's, or on the caller's
// alone where no thread can be started: no work waits for a thread that never comes.
TEST(WorkerPoolTest, EveryItemRunsOnceWhetherOrNotAThreadCanBeStarted)
{
    constexpr int items = 200;
    for (const Starting& starting : startings) {
        SCOPED_TRACE(starting.name);
        WorkerPool pool(4, starting.starter);
        std::vector<std::atomic<int>> runs(items);
        pool.Run(items, [&runs](int index) { ++runs[static_cast<std::size_t>(index)]; });
        WorkersRun started = pool.Start(items, [&runs](int index) { ++runs[static_cast<std::size_t>(index)]; });
        started.Wait();
        for (int index = 0; index < items; ++index)
            EXPECT_EQ(runs[static_cast<std::size_t>(index)], 2) << "item " << index;
        EXPECT_FALSE(started.Failure());
    }
}

// Started where no thread can be, the items have run before Start returns: the caller
// that then waits for a notice, not for the run, hears of its end all the same.
TEST(WorkerPoolTest, AStartWithoutThreadsHasRunBeforeItReturns)
{
    WorkerPool pool(4, startings[1].starter);
    int ran = 0;
    const WorkersRun run = pool.Start(3, [&ran](int) { ++ran; });
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(ran, 3);
}

// Whatever an item throws is the run's failure, told to the caller (Run rethrows the
// first, a started run keeps it); the other items run on, and nothing leaves a thread,
// which would end the program.
TEST(WorkerPoolTest, WhateverAnItemThrowsIsTheRunsFailureAndTheOthersRunOn)
{
    const struct
    {
        const char* name;
        void (*fail)();
        const char* caught;
    } failures[] = {
        {"no memory", [] { throw std::bad_alloc(); }, "bad_alloc"},
        {"a number", [] { throw 7; }, "int"},
    };
    const auto kind = [](const std::exception_ptr& failure) -> std::string {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            return "bad_alloc";
        } catch (int) {
            return "int";
        } catch (...) {
            return "another";
        }
    };
    WorkerPool pool(4);
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        constexpr int items = 64;
        std::atomic<int> ran{0};
        const auto item = [&ran, fail = failure.fail](int index) {
            ++ran;
            if (index % 8 == 3)
                fail();
        };
        std::exception_ptr thrown;
        try {
            pool.Run(items, item);
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_TRUE(thrown) << "Run lost the failure";
        EXPECT_EQ(kind(thrown), failure.caught);
        const WorkersRun started = pool.Start(items, item);
        started.Wait();
        ASSERT_TRUE(started.Failure()) << "the started run lost the failure";
        EXPECT_EQ(kind(started.Failure()), failure.caught);
        EXPECT_EQ(ran, 2 * items);
    }
}

// Items that each wait for a run of their own, with every thread of the pool taken by
// them, still end: each works its own run's items.
TEST(WorkerPoolTest, RunsNestedInItemsThatHoldEveryThreadEnd)
{
    WorkerPool pool(3);
    std::atomic<int> inner{0};
    const WorkersRun outer = pool.Start(9, [&pool, &inner](int) { pool.Run(50, [&inner](int) { ++inner; }); });
    outer.Wait();
    EXPECT_EQ(inner, 9 * 50);
    EXPECT_FALSE(outer.Failure());
}

// A run started while every thread there is works on an item that waits for that very run
// gets a thread of its own (where the limit allows), instead of queueing behind the item
// that waits for it: a thumbnail rendered through the events of a save whose task waits.
TEST(WorkerPoolTest, ARunThatABusyItemWaitsForGetsAThreadOfItsOwn)
{
    WorkerPool pool(4);
    const WorkEnd begun = WorkEnd::Fresh();
    const WorkEnd mayEnd = WorkEnd::Fresh();
    const WorkersRun waiting = pool.Start(1, [&](int) {
        begun.Set();
        mayEnd.Wait();
    });
    begun.Wait();
    const WorkersRun awaited = pool.Start(1, [](int) {});
    const bool ran = awaited.WaitFor(20000);
    mayEnd.Set();
    EXPECT_TRUE(ran) << "the run queued behind the item that waits for it";
}

// A thread lent beyond the limit to a run that every thread within it had no time for goes
// once that run is done: the pool is back at its limit, whichever thread took the run's
// items and however the threads' last looks for work fall against the lent one's start.
// Here the lent thread runs its run, and every thread looks for more and finds none, before
// its start has come back.
TEST(WorkerPoolTest, AThreadLentBeyondTheLimitGoesOnceItsRunIsDone)
{
    for (const int size : {1, 3}) {
        SCOPED_TRACE("a pool of " + std::to_string(size));
        const WorkEnd holdersMayEnd = WorkEnd::Fresh();
        const WorkEnd lentRan = WorkEnd::Fresh();
        WorkerPool* pool = nullptr;
        int started = 0;
        const auto starter = [&](std::function<void()> body) {
            StartDetachedThread(std::move(body));
            if (++started <= size)
                return;
            lentRan.Wait();
            holdersMayEnd.Set();
            pool->WaitForIdle();
        };
        WorkerPool lending(size, starter);
        pool = &lending;
        QSemaphore holding;
        const WorkersRun holders = lending.Start(size, [&](int) {
            holding.release();
            holdersMayEnd.Wait();
        });
        ASSERT_TRUE(holding.tryAcquire(size, 20000)) << "the pool's threads never took the holding items";
        const WorkersRun lent = lending.Start(1, [&](int) { lentRan.Set(); });
        ASSERT_TRUE(lent.WaitFor(20000)) << "no thread was lent to the run";
        holders.Wait();
        lending.WaitForIdle();
        EXPECT_EQ(started, size + 1) << "no thread was started beyond the limit";
        EXPECT_EQ(lending.Serving(), size) << "a thread beyond the limit stayed on, waiting for work, after its run";
    }
}

// How a run is waited for: to its end, or a hundredth of a second at a time as a thread
// that serves events between its looks does.
enum class Waiting
{
    ToItsEnd,
    Looking
};

// Waits for run as waiting says, at most about twenty seconds; tells whether it ended.
bool WaitAsItSays(const WorkersRun& run, Waiting waiting)
{
    if (waiting == Waiting::ToItsEnd) {
        run.Wait();
        return true;
    }
    for (int look = 0; look < 2000; ++look)
        if (run.WaitFor(10))
            return true;
    return false;
}

// Every thread of a pool of one or two is taken by an item that waits for a run published
// after it, whoever starts that run and however it is waited for: the run still ends, at
// once, instead of queueing behind the items that wait for it (a render whose task waits
// for a thumbnail rendered through the events it lets through; a run an item starts itself).
TEST(WorkerPoolTest, AnItemThatWaitsForARunPublishedAfterItSeesItEndAtEveryPoolSize)
{
    const struct
    {
        const char* name;
        bool startedByTheItems;
        Waiting waiting;
    } cases[] = {
        {"a thread outside the pool waits for it", false, Waiting::ToItsEnd},
        {"a thread outside the pool looks at it between its events", false, Waiting::Looking},
        {"each item starts one and waits for it", true, Waiting::ToItsEnd},
        {"each item starts one and looks at it", true, Waiting::Looking},
    };
    for (const int size : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", a pool of " + std::to_string(size));
            // Left behind, never destroyed, should their threads wait for ever on runs no
            // thread takes: the failure is told instead of the test hanging.
            auto pool = std::make_unique<WorkerPool>(size);
            const WorkEnd released = WorkEnd::Fresh();
            std::atomic<int> awaitedItems{0};
            std::atomic<int> seenEnded{0};
            const auto awaited = [&pool, &awaitedItems] {
                return pool->Start(3, [&awaitedItems](int) { ++awaitedItems; });
            };
            QSemaphore holding;
            auto holders = std::make_unique<WorkersRun>(pool->Start(size, [&](int) {
                holding.release();
                if (c.startedByTheItems)
                    seenEnded += WaitAsItSays(awaited(), c.waiting) ? 1 : 0;
                else
                    released.Wait();
            }));
            ASSERT_TRUE(holding.tryAcquire(size, 20000)) << "the pool's threads never took the holding items";
            std::thread outside;
            if (!c.startedByTheItems)
                outside = std::thread([&] {
                    const WorkersRun run = awaited();
                    seenEnded += WaitAsItSays(run, c.waiting) ? 1 : 0;
                    released.Set();
                });
            const bool ended = holders->End().WaitFor(40000);
            released.Set();
            if (outside.joinable())
                outside.join();
            EXPECT_TRUE(ended) << "the awaited runs queued behind the items that wait for them";
            EXPECT_EQ(seenEnded, c.startedByTheItems ? size : 1) << "a wait for the run gave up before it ended";
            if (!ended) {
                holders.release();
                pool.release();
                continue;
            }
            EXPECT_EQ(awaitedItems, 3 * (c.startedByTheItems ? size : 1));
        }
    }
}

// A cancel skips the items not begun, lets the running ones finish, and ends the run once
// they have; only the first cancel counts as one.
TEST(WorkerPoolTest, ACancelSkipsTheItemsNotBegun)
{
    WorkerPool pool(1);
    QSemaphore begun;
    QSemaphore mayEnd;
    std::atomic<int> ran{0};
    WorkersRun run = pool.Start(10, [&](int) {
        ++ran;
        begun.release();
        mayEnd.acquire();
    });
    begun.acquire();
    EXPECT_TRUE(run.Cancel());
    EXPECT_FALSE(run.Cancel());
    EXPECT_TRUE(run.Canceled());
    EXPECT_FALSE(run.Finished()) << "the running item was not waited for";
    mayEnd.release(10);
    run.Wait();
    EXPECT_EQ(ran, 1);
}

// A run's end is told on the GUI thread through the event loop, never before the caller
// has returned, once; a receiver gone by then hears nothing.
TEST(WorkerPoolTest, ARunsEndIsToldOnTheGuiThreadOnceAndNotToAReceiverGone)
{
    WorkerPool pool(2);
    for (const bool receiverGoes : {false, true}) {
        SCOPED_TRACE(receiverGoes ? "receiver gone" : "receiver there");
        auto receiver = std::make_unique<QObject>();
        int told = 0;
        std::thread::id toldOn;
        const WorkersRun run = pool.Start(4, [](int) {});
        run.Wait();
        run.WhenEnded(receiver.get(), [&told, &toldOn] {
            ++told;
            toldOn = std::this_thread::get_id();
        });
        EXPECT_EQ(told, 0) << "told before the caller returned";
        if (receiverGoes)
            receiver.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(told, receiverGoes ? 0 : 1);
        if (!receiverGoes) {
            EXPECT_EQ(toldOn, std::this_thread::get_id());
        }
    }
}

} // namespace

// The hand-over of queued event instances: order, the quit marker, clears, the bound on the list, and the
// synchronous raiser's wait with its deadline whatever happens to its instance.
#include "events/PendingEventQueue.h"
#include "events/EventInstance.h"
#include "support/Eventually.h"
#include "support/QueuedInstances.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Kestravion {
namespace {

using KVR::EventInstanceBase;
using KVR::PendingEventQueue;
using Test::action;
using Test::eventually;
using Test::executeUntilQuit;
using Test::runLoop;
using WaitResult = EventInstanceBase::WaitResult;
using namespace std::chrono_literals;

TEST(PendingEventQueue, ExecutesInPushOrderUntilTheQuitMarkerAndDropsWhatFollows)
{
    PendingEventQueue queue;
    std::vector<int> fired;
    std::atomic<int> destroyed{0};
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(queue.push(action(
                false, [&fired, index] { fired.push_back(index); }, &destroyed)));
    queue.pushQuit();
    ASSERT_TRUE(queue.push(action(
            false, [&fired] { fired.push_back(99); }, &destroyed)));

    executeUntilQuit(queue);
    EXPECT_EQ(queue.size(), 1u);
    queue.clear();

    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(PendingEventQueue, ALoopStartDropsWhatWasQueuedBetweenRuns)
{
    PendingEventQueue queue;
    int fired = 0;
    ASSERT_TRUE(queue.push(action(false, [&fired] { ++fired; })));
    queue.pushQuit();
    std::thread loop([&queue] { runLoop(queue); });
    // The list empties only by the loop's first clear; the loop then waits for a quit of its own.
    ASSERT_TRUE(eventually([&queue] { return queue.size() == 0; }));
    queue.pushQuit();
    loop.join();
    EXPECT_EQ(fired, 0);
}

TEST(PendingEventQueue, PopWaitsForAPush)
{
    PendingEventQueue queue;
    auto popped = std::async(std::launch::async, [&queue] { return static_cast<bool>(queue.pop()); });
    EXPECT_EQ(popped.wait_for(50ms), std::future_status::timeout);
    ASSERT_TRUE(queue.push(action(false, [] {})));
    EXPECT_TRUE(popped.get());
}

TEST(PendingEventQueue, RefusesInstancesBeyondItsBoundButAlwaysTakesTheQuitMarker)
{
    PendingEventQueue queue;
    std::atomic<int> destroyed{0};
    for (std::size_t index = 0; index < PendingEventQueue::maxEntries; ++index)
        ASSERT_TRUE(queue.push(action(
                false, [] {}, &destroyed)));
    EXPECT_FALSE(queue.push(action(
            false, [] {}, &destroyed)));
    EXPECT_EQ(destroyed, 1) << "a refused instance is not kept";
    queue.pushQuit();
    EXPECT_EQ(queue.size(), PendingEventQueue::maxEntries + 1);
    queue.clear();
    EXPECT_EQ(destroyed, static_cast<int>(PendingEventQueue::maxEntries) + 1);
}

TEST(PendingEventQueue, TheProcessListIsOneObject)
{
    EXPECT_EQ(&PendingEventQueue::instance(), &PendingEventQueue::instance());
}

// How the loop thread treats a synchronous instance its raiser waits for.
enum class LoopDoes
{
    Execute,      // pops and executes it
    ExecuteFirst, // executes it before the raiser starts waiting
    Clear,        // a loop start or end drops it unexecuted
    Throw,        // executes it, and its handler throws
};

struct HandOverCase
{
    const char* name;
    LoopDoes loop;
    bool fired;
};

class SynchronousHandOver : public ::testing::TestWithParam<HandOverCase>
{};

TEST_P(SynchronousHandOver, TheRaiserReturnsHandledAndTheInstanceIsDeletedOnce)
{
    const HandOverCase& test = GetParam();
    PendingEventQueue queue;
    std::atomic<int> destroyed{0};
    std::atomic<bool> fired{false};
    auto instance = action(
            true,
            [&fired, &test] {
                fired = true;
                if (test.loop == LoopDoes::Throw)
                    throw std::runtime_error("handler failed");
            },
            &destroyed);
    ASSERT_TRUE(queue.push(instance));

    auto loop = [&] {
        if (test.loop == LoopDoes::Clear) {
            queue.clear();
            return;
        }
        Utils::SmartPtr<EventInstanceBase> popped = queue.pop();
        if (test.loop == LoopDoes::Throw)
            EXPECT_THROW(popped->execute(), std::runtime_error);
        else
            popped->execute();
    };
    WaitResult result;
    if (test.loop == LoopDoes::ExecuteFirst) {
        loop();
        result = EventInstanceBase::waitAndDestroy(std::move(instance), queue);
    } else {
        // A deadline long enough that only a lost wake-up reaches it.
        auto raiser = std::async(std::launch::async, [&queue, instance = std::move(instance)]() mutable {
            return EventInstanceBase::waitAndDestroy(std::move(instance), queue, 60000);
        });
        loop();
        result = raiser.get();
    }
    EXPECT_EQ(result, WaitResult::Handled);
    EXPECT_EQ(fired, test.fired);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(queue.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, SynchronousHandOver,
                         ::testing::Values(HandOverCase{"Executed", LoopDoes::Execute, true},
                                           HandOverCase{"ExecutedBeforeTheWait", LoopDoes::ExecuteFirst,
                                                        true},
                                           HandOverCase{"Cleared", LoopDoes::Clear, false},
                                           HandOverCase{"HandlerThrew", LoopDoes::Throw, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynchronousDeadline, AnInstanceStillQueuedIsWithdrawnAndNeverFires)
{
    PendingEventQueue queue;
    std::atomic<int> destroyed{0};
    bool fired = false;
    auto instance = action(
            true, [&fired] { fired = true; }, &destroyed);
    ASSERT_TRUE(queue.push(instance));
    EXPECT_EQ(EventInstanceBase::waitAndDestroy(std::move(instance), queue, 20), WaitResult::Withdrawn);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(fired);
}

TEST(SynchronousDeadline, AnInstanceBeingExecutedIsFinishedAndDeletedByTheLoop)
{
    PendingEventQueue queue;
    std::atomic<int> destroyed{0};
    std::latch handlerEntered(1);
    std::latch handlerMayEnd(1);
    std::atomic<bool> handlerEnded{false};
    auto instance = action(
            true,
            [&] {
                handlerEntered.count_down();
                handlerMayEnd.wait();
                handlerEnded = true;
            },
            &destroyed);
    ASSERT_TRUE(queue.push(instance));
    std::thread loop([&queue] { queue.pop()->execute(); });
    handlerEntered.wait();

    EXPECT_EQ(EventInstanceBase::waitAndDestroy(std::move(instance), queue, 20), WaitResult::Abandoned);
    EXPECT_EQ(destroyed, 0) << "the loop thread still executes it";
    handlerMayEnd.count_down();
    loop.join();
    EXPECT_TRUE(handlerEnded);
    EXPECT_EQ(destroyed, 1);
}

TEST(AsynchronousInstance, IsDeletedByTheLoopAfterFiringEvenWhenItsHandlerThrows)
{
    PendingEventQueue queue;
    std::atomic<int> destroyed{0};
    ASSERT_TRUE(queue.push(action(
            false, [] { throw std::runtime_error("handler failed"); }, &destroyed)));
    queue.pushQuit();
    EXPECT_THROW(executeUntilQuit(queue), std::runtime_error);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(queue.size(), 1u) << "the quit marker stays for the next run's first clear";
    queue.clear();
}

} // namespace
} // namespace Kestravion

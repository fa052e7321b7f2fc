// The hand-over under contention: synchronous raisers on two threads while the loop executes, quits,
// restarts (clearing at both ends) and meets handlers that throw. Every raiser must come back, and every
// instance must be deleted exactly once; CI runs these under ThreadSanitizer.
#include "events/EventInstance.h"
#include "events/PendingEventQueue.h"
#include "support/QueuedInstances.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Kestravion {
namespace {

using KVR::EventInstanceBase;
using KVR::PendingEventQueue;
using Test::executeUntilQuit;
using Test::runLoop;
using WaitResult = EventInstanceBase::WaitResult;

constexpr int raisesPerThread = 300;
// While the loop keeps quitting, short, so that a raiser that pushed after a loop's final clear (which a
// real raise prevents by testing the running flag first, though not atomically with the push) comes back
// soon; otherwise long enough that only a lost wake-up reaches it, even under the sanitizers.
constexpr unsigned long quittingDeadlineMs = 100;
constexpr unsigned long runningDeadlineMs = 60000;

struct Counts
{
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> fired{0};
    std::atomic<int> handled{0};
    std::atomic<int> skipped{0};
};

// Two threads raising synchronously; every throwEvery-th handler throws (0: none).
void raiseFromTwoThreads(PendingEventQueue& queue, Counts& counts, int throwEvery, unsigned long deadlineMs)
{
    auto raiser = [&] {
        for (int index = 1; index <= raisesPerThread; ++index) {
            const bool throws = throwEvery && index % throwEvery == 0;
            ++counts.created;
            auto instance = Test::action(
                    true,
                    [&counts, throws] {
                        ++counts.fired;
                        if (throws)
                            throw std::runtime_error("handler failed");
                    },
                    &counts.destroyed);
            if (!queue.push(instance)) {
                ++counts.skipped;
                continue;
            }
            const WaitResult result =
                    EventInstanceBase::waitAndDestroy(std::move(instance), queue, deadlineMs);
            ++(result == WaitResult::Handled ? counts.handled : counts.skipped);
        }
    };
    std::thread first(raiser);
    std::thread second(raiser);
    first.join();
    second.join();
}

// Runs the loop again and again (each run clears at its start and end) until stop is set; a handler's
// exception ends a run as it ends Context::run, and the application runs the loop again.
void loopUntil(PendingEventQueue& queue, const std::atomic<bool>& stop)
{
    while (!stop) {
        try {
            runLoop(queue);
        } catch (const std::runtime_error&) {
        }
    }
}

TEST(HandOverRace, SynchronousRaisesFromTwoThreadsAreAllHandledInOneRun)
{
    PendingEventQueue queue;
    Counts counts;
    // Without the run's first clear, which could drop the first raises.
    std::thread loop([&queue] { executeUntilQuit(queue); });
    raiseFromTwoThreads(queue, counts, 0, runningDeadlineMs);
    queue.pushQuit();
    loop.join();
    EXPECT_EQ(counts.handled, 2 * raisesPerThread);
    EXPECT_EQ(counts.fired, 2 * raisesPerThread);
    EXPECT_EQ(counts.destroyed, counts.created.load());
}

struct RaceCase
{
    const char* name;
    int throwEvery; // every n-th handler throws; 0: none
    bool quitOften; // another thread keeps quitting the loop, so runs start and end (and clear) meanwhile
};

class HandOverRaceCases : public ::testing::TestWithParam<RaceCase>
{};

TEST_P(HandOverRaceCases, EveryRaiserComesBackAndEveryInstanceIsDeletedOnce)
{
    const RaceCase& test = GetParam();
    PendingEventQueue queue;
    Counts counts;
    std::atomic<bool> stop{false};
    std::thread loop([&] { loopUntil(queue, stop); });
    std::thread quitter([&] {
        while (test.quitOften && !stop) {
            queue.pushQuit();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    raiseFromTwoThreads(queue, counts, test.throwEvery,
                        test.quitOften ? quittingDeadlineMs : runningDeadlineMs);
    stop = true;
    queue.pushQuit();
    quitter.join();
    loop.join();
    queue.clear();

    EXPECT_EQ(counts.handled + counts.skipped, 2 * raisesPerThread);
    EXPECT_EQ(counts.destroyed, counts.created.load());
    if (!test.quitOften) {
        EXPECT_EQ(counts.handled, 2 * raisesPerThread);
    }
}

INSTANTIATE_TEST_SUITE_P(Races, HandOverRaceCases,
                         ::testing::Values(RaceCase{"ThrowingHandlers", 5, false},
                                           RaceCase{"QuitWithRaisersWaiting", 0, true},
                                           RaceCase{"QuitAndThrowingHandlers", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion

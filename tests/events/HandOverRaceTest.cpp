// The hand-over under contention: synchronous raisers on two threads while the loop executes, quits,
// restarts (clearing at both ends) and meets handlers that throw or that outlast their raisers' waits. Every
// raiser must come back told what became of its raise (a withdrawn one never fires, an abandoned one fires
// once, none fires twice), and every instance must be deleted exactly once; CI runs these under
// ThreadSanitizer.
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
// The wait of a raiser whose handler outlasts it on purpose: short, since the handler holds up the loop
// that long.
constexpr unsigned long outlastedDeadlineMs = 50;

// What became of each raise: how often its handler fired, and how its raiser's wait ended (or that the list
// refused it).
struct Raise
{
    std::atomic<int> fired{0};
    std::atomic<int> outcome{notPushed};
    static constexpr int notPushed = -1;
};

struct Counts
{
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    // Per thread, per raise.
    Raise raises[2][raisesPerThread];

    int ended(WaitResult result) const
    {
        int count = 0;
        for (const auto& thread : raises)
            for (const Raise& raise : thread)
                count += raise.outcome == static_cast<int>(result) ? 1 : 0;
        return count;
    }
};

// Two threads raising synchronously; every throwEvery-th handler throws, and every outlastEvery-th one runs
// until its raiser, which waits outlastedDeadlineMs, has given up on it (0: none). The second thread's
// outlasting handlers fall half-way between the first one's, so that they seldom queue behind each other.
void raiseFromTwoThreads(PendingEventQueue& queue, Counts& counts, int throwEvery, int outlastEvery,
                         unsigned long deadlineMs)
{
    auto raiser = [&](Raise* raises, int outlastOffset) {
        for (int index = 0; index < raisesPerThread; ++index) {
            Raise& raise = raises[index];
            const bool throws = throwEvery && (index + 1) % throwEvery == 0;
            const bool outlasts = outlastEvery && (index + 1 + outlastOffset) % outlastEvery == 0;
            ++counts.created;
            auto instance = Test::action(
                    true,
                    [&raise, throws, outlasts] {
                        ++raise.fired;
                        // Bounded, so that a raiser that never comes back fails the case instead of hanging
                        // it.
                        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                        while (outlasts && raise.outcome == Raise::notPushed &&
                               std::chrono::steady_clock::now() < giveUp)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        if (throws)
                            throw std::runtime_error("handler failed");
                    },
                    &counts.destroyed);
            if (!queue.push(instance))
                continue;
            raise.outcome = static_cast<int>(EventInstanceBase::waitAndDestroy(
                    std::move(instance), queue, outlasts ? outlastedDeadlineMs : deadlineMs));
        }
    };
    std::thread first(raiser, counts.raises[0], 0);
    std::thread second(raiser, counts.raises[1], outlastEvery / 2);
    first.join();
    second.join();
}

// Once every thread has ended: a raise whose instance was withdrawn, or that the list refused, never fired;
// an abandoned one, which the loop thread had taken, fired once; a handled one fired at most once (never
// when a clear of the list dropped it); and every instance is gone.
void expectEachRaiseEndedAsItsRaiserWasTold(const Counts& counts)
{
    for (int thread = 0; thread < 2; ++thread) {
        for (int index = 0; index < raisesPerThread; ++index) {
            const Raise& raise = counts.raises[thread][index];
            const int outcome = raise.outcome;
            if (outcome == static_cast<int>(WaitResult::Withdrawn) || outcome == Raise::notPushed)
                EXPECT_EQ(raise.fired, 0)
                        << "thread " << thread << ", raise " << index << ", end " << outcome;
            else if (outcome == static_cast<int>(WaitResult::Abandoned))
                EXPECT_EQ(raise.fired, 1)
                        << "thread " << thread << ", raise " << index << ", end " << outcome;
            else
                EXPECT_LE(raise.fired, 1)
                        << "thread " << thread << ", raise " << index << ", end " << outcome;
        }
    }
    EXPECT_EQ(counts.destroyed, counts.created.load());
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
    raiseFromTwoThreads(queue, counts, 0, 0, runningDeadlineMs);
    queue.pushQuit();
    loop.join();
    EXPECT_EQ(counts.ended(WaitResult::Handled), 2 * raisesPerThread);
    for (const auto& thread : counts.raises)
        for (const Raise& raise : thread)
            EXPECT_EQ(raise.fired, 1);
    expectEachRaiseEndedAsItsRaiserWasTold(counts);
}

struct RaceCase
{
    const char* name;
    int throwEvery; // every n-th handler throws; 0: none
    bool quitOften; // another thread keeps quitting the loop, so runs start and end (and clear) meanwhile
    int outlastEvery = 0; // every n-th handler runs until its raiser has given up on it; 0: none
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
    raiseFromTwoThreads(queue, counts, test.throwEvery, test.outlastEvery,
                        test.quitOften ? quittingDeadlineMs : runningDeadlineMs);
    stop = true;
    queue.pushQuit();
    quitter.join();
    loop.join();
    queue.clear();

    expectEachRaiseEndedAsItsRaiserWasTold(counts);
    if (!test.quitOften) {
        // No run ends: every raise is handled but those whose handlers outlast their raisers' waits. Such
        // a raiser is told Abandoned, or Withdrawn when its raise still queued behind another such handler.
        const int outlasting = test.outlastEvery ? 2 * (raisesPerThread / test.outlastEvery) : 0;
        EXPECT_EQ(counts.ended(WaitResult::Handled), 2 * raisesPerThread - outlasting);
        if (outlasting) {
            EXPECT_GT(counts.ended(WaitResult::Abandoned), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Races, HandOverRaceCases,
                         ::testing::Values(RaceCase{"ThrowingHandlers", 5, false},
                                           RaceCase{"QuitWithRaisersWaiting", 0, true},
                                           RaceCase{"QuitAndThrowingHandlers", 3, true},
                                           RaceCase{"HandlersThatOutlastTheirRaisersWait", 0, false, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion

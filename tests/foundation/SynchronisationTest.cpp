// Tests of the mutexes, the auto-reset signal, the bound condition and the monotonic clock.
#include "foundation/threads/Clock.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/Signal.h"

#include <gtest/gtest.h>

#include "support/BlockedThread.h"
#include "support/Eventually.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

using namespace Kestravion::Utils::Threading;
using Kestravion::Utils::Clock;
using namespace std::chrono_literals;

using Kestravion::Test::currentThreadId;
using Kestravion::Test::eventually;
using Kestravion::Test::isBlockedIn;

namespace {

using Ticks = std::chrono::steady_clock;

long long elapsedMs(Ticks::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Ticks::now() - since).count();
}

template <typename Lock, typename Guard>
void expectMutualExclusion()
{
    Lock lock;
    long counter = 0; // deliberately not atomic: only the lock protects it
    constexpr int perThread = 100000;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < perThread; ++n) {
                Guard guard(lock);
                counter = counter + 1;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4L * perThread);
}

TEST(MutexTest, AutoLockExcludesOtherThreads)
{
    expectMutualExclusion<Mutex, AutoLock>();
}

TEST(RecursiveMutexTest, RecursiveAutoLockExcludesOtherThreads)
{
    expectMutualExclusion<RecursiveMutex, RecursiveAutoLock>();
}

// Takes the mutex three levels deep, which clang's lock analysis cannot follow: it knows no re-entrant
// locks.
void expectFreeForOthersOnlyAfterTheLastRelease() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS
{
    RecursiveMutex mutex;
    mutex.acquire();
    mutex.acquire();
    mutex.acquire();
    std::atomic<bool> taken = false;
    std::thread other([&] {
        RecursiveAutoLock lock(mutex);
        taken = true;
    });
    mutex.release();
    mutex.release();
    // Proves a wait: time for a lock that does not wait to get through.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken);
    mutex.release();
    EXPECT_TRUE(eventually([&] { return taken.load(); }));
    other.join();
}

TEST(RecursiveMutexTest, IsFreeForOthersOnlyAfterTheLastRelease)
{
    expectFreeForOthersOnlyAfterTheLastRelease();
}

// Signal.

TEST(SignalTest, TimedWaitZeroTestsAndConsumes)
{
    Signal signal;
    const auto start = Ticks::now();
    EXPECT_EQ(signal.timedWait(0), -1);
    EXPECT_LT(elapsedMs(start), 1000);
    signal.set();
    EXPECT_EQ(signal.timedWait(0), 0);
    EXPECT_EQ(signal.timedWait(0), -1);
}

TEST(SignalTest, IsSetConsumesTheSignal)
{
    Signal signal;
    EXPECT_FALSE(signal.isSet());
    signal.set();
    EXPECT_TRUE(signal.isSet());
    EXPECT_FALSE(signal.isSet());
}

TEST(SignalTest, TwoSetsBeforeAnyWaitReleaseOneWait)
{
    Signal signal;
    signal.set();
    signal.set();
    signal.wait();
    EXPECT_EQ(signal.timedWait(0), -1);
}

TEST(SignalTest, SetFromAnotherThreadReleasesTheWaiter)
{
    Signal signal;
    const pid_t waiter = currentThreadId();
    // Each set comes once the waiter waits.
    const auto setOnceWaiting = [&] {
        EXPECT_TRUE(eventually([&] { return isBlockedIn(waiter, {SYS_futex}); }));
        signal.set();
    };
    std::thread setter(setOnceWaiting);
    EXPECT_EQ(signal.timedWait(20000), 0);
    setter.join();
    std::thread laterSetter(setOnceWaiting);
    signal.wait();
    laterSetter.join();
    EXPECT_FALSE(signal.isSet());
}

TEST(SignalTest, TimedWaitExpiresAfterTheTimeOut)
{
    Signal signal;
    const auto start = Ticks::now();
    EXPECT_EQ(signal.timedWait(100), -1);
    EXPECT_GE(elapsedMs(start), 100);
}

// A set() that races the end of a timed wait is reported by that wait or left for the next one: it is
// never cleared unreported. Each round sets once, at a moment swept across the first 800 us after the
// waiter's 1 ms deadline, where the kernel's time-out lands, so some rounds set between the time-out and
// the waiter taking the signal's mutex again. Whatever the scheduling, every set is seen exactly once: no
// round depends on priorities or timing to pass.
TEST(SignalTest, ASetRacingTheTimeOutIsSeenExactlyOnce)
{
    Signal signal;
    constexpr int rounds = 3000;
    std::atomic<int> waiting = 0; // the round whose timed wait is starting
    std::atomic<Ticks::rep> waitStart = 0;
    std::atomic<int> setDone = 0; // the round whose set() has returned
    std::thread setter([&] {
        for (int round = 1; round <= rounds; ++round) {
            while (waiting.load() < round)
                std::this_thread::yield();
            const Ticks::time_point at = Ticks::time_point(Ticks::duration(waitStart.load())) + 1ms +
                                         std::chrono::microseconds(round * 13 % 800);
            while (Ticks::now() < at) {
            }
            signal.set();
            setDone = round;
        }
    });
    int lost = 0;
    int seenByTheWait = 0;
    for (int round = 1; round <= rounds; ++round) {
        waitStart = Ticks::now().time_since_epoch().count();
        waiting = round;
        const bool reported = signal.timedWait(1) == 0;
        while (setDone.load() < round)
            std::this_thread::yield();
        const bool left = signal.isSet();
        seenByTheWait += reported;
        lost += !reported && !left;
        EXPECT_FALSE(reported && left) << "round " << round;
    }
    setter.join();
    EXPECT_EQ(lost, 0) << "of " << rounds << " sets, " << seenByTheWait << " reported by their wait";
}

// Condition, bound to either kind of mutex.

template <typename Lock>
class ConditionTest : public testing::Test
{
protected:
    Lock mutex;
    Condition condition{&mutex};
    bool ready = false; // guarded by mutex
};

using MutexKinds = testing::Types<Mutex, RecursiveMutex>;
TYPED_TEST_SUITE(ConditionTest, MutexKinds);

TYPED_TEST(ConditionTest, TimedWaitReturnsZeroWhenNotified)
{
    const pid_t waiter = currentThreadId();
    std::thread notifier([this, waiter] {
        // The notification comes once the waiter waits.
        EXPECT_TRUE(eventually([&] { return isBlockedIn(waiter, {SYS_futex}); }));
        {
            ConditionAutoLock lock(this->condition);
            this->ready = true;
        }
        this->condition.notifyAll();
    });
    ConditionAutoLock lock(this->condition);
    int result = 0;
    while (!this->ready && result == 0)
        result = this->condition.timedWait(20000);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(this->ready);
    notifier.join();
}

TYPED_TEST(ConditionTest, TimedWaitReturnsMinusOneAfterTheTimeOut)
{
    ConditionAutoLock lock(this->condition);
    const auto start = Ticks::now();
    int result = 0;
    while (!this->ready && result == 0)
        result = this->condition.timedWait(100);
    EXPECT_EQ(result, -1);
    EXPECT_GE(elapsedMs(start), 100);
}

TYPED_TEST(ConditionTest, WaitReleasesTheBoundMutex)
{
    std::atomic<pid_t> waiterThread = 0;
    std::thread waiter([this, &waiterThread] {
        waiterThread = currentThreadId();
        ConditionAutoLock lock(this->condition);
        while (!this->ready)
            this->condition.wait();
    });
    EXPECT_TRUE(eventually([&] { return waiterThread != 0 && isBlockedIn(waiterThread, {SYS_futex}); }));
    // The waiter sleeps without the bound mutex, so the predicate can be changed under it alone; the
    // notification then takes the internal mutex.
    this->mutex.acquire();
    this->ready = true;
    this->mutex.release();
    this->condition.notify(true);
    waiter.join();
}

// Every notification of a ping-pong between two threads reaches its waiter, for both notify forms.
TYPED_TEST(ConditionTest, NoNotificationIsLostInAPingPong)
{
    constexpr int rounds = 2000;
    int turn = 0; // guarded by the mutex: even for the main thread, odd for the other
    int missed = 0;
    auto play = [&](int parity, bool notifyUnderLock) {
        for (int round = 0; round < rounds; ++round) {
            this->condition.lock();
            while (turn % 2 != parity) {
                if (this->condition.timedWait(20000) != 0) {
                    ++missed;
                    break;
                }
            }
            ++turn;
            if (notifyUnderLock) {
                this->condition.notify(false);
                this->condition.unlock();
            } else {
                this->condition.unlock();
                this->condition.notify(true);
            }
        }
    };
    std::thread other(play, 1, false);
    play(0, true);
    other.join();
    EXPECT_EQ(turn, 2 * rounds);
    EXPECT_EQ(missed, 0);
}

// Clock.

TEST(ClockTest, MicrosecondsAreComputedInSixtyFourBits)
{
    struct Case
    {
        long long seconds;
        long long nanoseconds;
        long long microseconds;
    };
    constexpr Case cases[] = {
            {12, 345678901, 12345678},
            {0, 999, 0},
            {0, 999999999, 999999},
            {5000000, 1000, 5000000000001LL}, // beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clock::toMicroseconds(c.seconds, c.nanoseconds), c.microseconds) << c.seconds;
}

TEST(ClockTest, BothFormsReadTheSameMonotonicClock)
{
    Clock::Time first;
    long long micro = 0;
    Clock::Time second;
    ASSERT_EQ(Clock::getTime(first), 0);
    ASSERT_EQ(Clock::getTime(micro), 0);
    ASSERT_EQ(Clock::getTime(second), 0);
    EXPECT_GE(first.microseconds, 0);
    EXPECT_LT(first.microseconds, 1000000);
    const long long firstMicro = first.seconds * 1000000 + first.microseconds;
    const long long secondMicro = second.seconds * 1000000 + second.microseconds;
    EXPECT_LE(firstMicro, micro);
    EXPECT_LE(micro, secondMicro);

    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    EXPECT_LE(micro, Clock::toMicroseconds(monotonic.tv_sec, monotonic.tv_nsec));
}

TEST(ClockTest, DeadlinesAreNormalisedAndLieAheadOnTheMonotonicClock)
{
    for (unsigned long ms : {0UL, 1UL, 999UL, 1000UL, 1001UL, 86400000UL, ULONG_MAX}) {
        timespec before{};
        clock_gettime(CLOCK_MONOTONIC, &before);
        const timespec deadline = Clock::deadlineAfter(ms);
        EXPECT_GE(deadline.tv_nsec, 0) << ms;
        EXPECT_LT(deadline.tv_nsec, 1000000000L) << ms;
        const long double ahead = (deadline.tv_sec - before.tv_sec) * 1000.0L +
                                  (deadline.tv_nsec - before.tv_nsec) / 1000000.0L;
        EXPECT_GE(ahead, static_cast<long double>(ms)) << ms;
        EXPECT_LT(ahead, static_cast<long double>(ms) + 1000.0L) << ms;
    }
}

} // namespace

// Tests of the raw thread object, the runnable and the worker thread.
#include "foundation/threads/Thread.h"
#include "foundation/messages/UException.h"
#include "foundation/threads/Runnable.h"
#include "foundation/threads/ThreadBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/BlockedThread.h"
#include "support/Eventually.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

using namespace Kestravion::Utils::Threading;
using Kestravion::Utils::USystemException;
using namespace std::chrono_literals;

using Kestravion::Test::currentThreadId;
using Kestravion::Test::eventually;
using Kestravion::Test::isBlockedIn;

namespace {

using Ticks = std::chrono::steady_clock;

// ThreadBase.

struct EntryRecord
{
    // The fields are atomic because the worker writes them while the test thread reads them.
    std::atomic<int> calls = 0;
    std::atomic<bool> suspendFirst = false;
    std::atomic<unsigned long> threadId = 0;

    // A static member fits the plain function pointer ThreadBase takes, so the record travels as
    // the void* argument. The id is stored before any suspension and the call is counted last:
    // calls at 0 means the entry has not got past its suspend().
    static void entry(void* argument)
    {
        auto* record = static_cast<EntryRecord*>(argument);
        record->threadId = ThreadBase::getCurrentThreadId();
        if (record->suspendFirst)
            ThreadBase::suspend();
        ++record->calls;
    }
};

TEST(ThreadBaseTest, RunsTheEntryWithItsArgumentAndFinishes)
{
    EntryRecord record;
    ThreadBase thread(&EntryRecord::entry, &record, false);
    // The entry is short and may have returned before this line, so both states are right here;
    // only after join() is Finished certain.
    EXPECT_THAT(thread.getState(), testing::AnyOf(ThreadBase::Running, ThreadBase::Finished));
    thread.join();
    // A second join() on a finished thread must simply return.
    thread.join();
    EXPECT_EQ(thread.getState(), ThreadBase::Finished);
    EXPECT_EQ(record.calls, 1);
    EXPECT_NE(record.threadId, ThreadBase::getCurrentThreadId());
}

TEST(ThreadBaseTest, StartedSuspendedWaitsForResume)
{
    EntryRecord record;
    // The third argument asks for a suspended start, and the state must read Suspended as soon as
    // the constructor returns, with no polling.
    ThreadBase thread(&EntryRecord::entry, &record, true);
    EXPECT_EQ(thread.getState(), ThreadBase::Suspended);
    // Proves the suspension: time for an entry that does not wait to run.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(record.calls, 0);
    thread.resume();
    thread.join();
    EXPECT_EQ(record.calls, 1);
}

TEST(ThreadBaseTest, ThreadSuspendsItselfUntilResumed)
{
    EntryRecord record;
    // Set before the thread exists, because the entry reads the flag as soon as it runs.
    record.suspendFirst = true;
    ThreadBase thread(&EntryRecord::entry, &record, false);
    // The worker suspends itself at a moment of its own, so the state is polled rather than read
    // once.
    ASSERT_TRUE(eventually([&] { return thread.getState() == ThreadBase::Suspended; }));
    EXPECT_EQ(record.calls, 0);
    thread.resume();
    thread.join();
    EXPECT_EQ(record.calls, 1);
}

TEST(ThreadBaseTest, ResumingAFinishedThreadLeavesItFinished)
{
    EntryRecord record;
    ThreadBase thread(&EntryRecord::entry, &record, false);
    thread.join();
    // A resume() that set the state without looking at it would turn Finished back into Running.
    thread.resume();
    EXPECT_EQ(thread.getState(), ThreadBase::Finished);
}

TEST(ThreadBaseTest, SuspendOnAThreadNotMadeByAThreadBaseReturns)
{
    // A running ThreadBase exists meanwhile: suspend() must not take its state for the caller's.
    std::atomic<bool> release = false;
    // The lambda captures nothing, so that it converts to a function pointer; the flag it polls
    // comes in as the argument.
    ThreadBase running(
            [](void* flag) {
                while (!static_cast<std::atomic<bool>*>(flag)->load())
                    std::this_thread::sleep_for(1ms);
            },
            &release, false);
    std::atomic<bool> returned = false;
    std::thread plain([&] {
        ThreadBase::suspend();
        returned = true;
    });
    // The result is kept because it also decides how the plain thread is let go: joining one that
    // is still blocked in suspend() would hang the whole test.
    const bool cameBack = eventually([&] { return returned.load(); });
    EXPECT_TRUE(cameBack) << "suspend() blocked a thread no ThreadBase made";
    EXPECT_EQ(running.getState(), ThreadBase::Running);
    // Must come before join(), since the entry loops until it sees the flag.
    release = true;
    running.join();
    if (cameBack)
        plain.join();
    else
        plain.detach();
}

TEST(ThreadBaseTest, FailureToCreateTheThreadIsAnExceptionNamingTheError)
{
    // The default attributes belong to the whole process, so they are saved here and put back
    // before the expectations; otherwise every later thread created with the defaults would ask
    // for the impossible stack too.
    pthread_attr_t saved;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    pthread_attr_t impossible;
    pthread_attr_init(&impossible);
    // No process can map a stack of 2^47 bytes, so pthread_create fails with EAGAIN.
    ASSERT_EQ(pthread_attr_setstacksize(&impossible, std::size_t{1} << 47), 0);
    ASSERT_EQ(pthread_setattr_default_np(&impossible), 0);
    EntryRecord record;
    std::string message;
    try {
        // If the thread is created after all, join() lets it finish, message stays empty and the
        // check on the error text fails.
        ThreadBase thread(&EntryRecord::entry, &record, false);
        thread.join();
    } catch (const USystemException& error) {
        message = error.what();
    }
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&impossible);
    pthread_attr_destroy(&saved);
    EXPECT_THAT(message, testing::HasSubstr(std::strerror(EAGAIN)));
    // The entry must not have run in any form, not even on the calling thread.
    EXPECT_EQ(record.calls, 0);
}

TEST(ThreadBaseDeathTest, DestroyingAnUnfinishedThreadAborts)
{
    // The threadsafe style starts the test program anew for the dying statement instead of
    // continuing from a bare fork, which is unreliable once a process has several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
            {
                std::atomic<bool> release = false;
                auto block = [](void* flag) {
                    // The flag is never set, so the entry is certain to be unfinished when the
                    // ThreadBase goes out of scope.
                    while (!static_cast<std::atomic<bool>*>(flag)->load())
                        ThreadBase::sleep(1);
                };
                ThreadBase thread(block, &release, false);
            },
            "");
}

TEST(ThreadBaseTest, SleepWaitsAtLeastTheGivenTime)
{
    // A zero time must return as well; it is not measured.
    ThreadBase::sleep(0);
    const auto start = Ticks::now();
    ThreadBase::sleep(30);
    // Only a lower bound is checked, because the scheduler may wake a thread late by any amount.
    EXPECT_GE(Ticks::now() - start, 30ms);
}

// A signal handled while the thread sleeps cuts the system's sleep short; the sleep still lasts its time.
TEST(ThreadBaseTest, SleepCutShortByASignalStillWaitsTheGivenTime)
{
    struct sigaction handled
    {};
    // A handler that does nothing is still needed: the default action of SIGUSR1 ends the process,
    // and an ignored signal would not interrupt the sleep.
    handled.sa_handler = [](int) {};
    struct sigaction saved
    {};
    ASSERT_EQ(sigaction(SIGUSR1, &handled, &saved), 0);
    std::atomic<pid_t> sleeper = 0;
    Ticks::duration slept{};
    std::thread thread([&] {
        // Published before the sleep, so that the test thread knows which thread to watch; 0 means
        // not known yet.
        sleeper = currentThreadId();
        const auto start = Ticks::now();
        ThreadBase::sleep(200);
        // A plain variable is enough, as it is read only after join().
        slept = Ticks::now() - start;
    });
    // The signal must arrive during the sleep. Sent earlier it would interrupt nothing, and the
    // test would pass without proving anything.
    EXPECT_TRUE(eventually([&] { return sleeper != 0 && isBlockedIn(sleeper, {SYS_clock_nanosleep}); }));
    // Aimed at the sleeping thread; a signal sent to the process could be handled by another one.
    pthread_kill(thread.native_handle(), SIGUSR1);
    thread.join();
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_GE(slept, 200ms);
}

TEST(ThreadBaseTest, ThreadIdIsTheKernelThreadId)
{
    // On Linux the first thread of a process has the process id as its thread id, and the test
    // body runs on that thread.
    EXPECT_EQ(ThreadBase::getCurrentThreadId(), static_cast<unsigned long>(getpid()));
    unsigned long other = 0;
    std::thread([&] { other = ThreadBase::getCurrentThreadId(); }).join();
    EXPECT_NE(other, ThreadBase::getCurrentThreadId());
    EXPECT_NE(other, 0UL);
}

TEST(ThreadBaseTest, DebuggerNameKeepsTheFirstFifteenCharacters)
{
    std::string named;
    std::string unchanged;
    // The naming happens on a short-lived thread, so the name of the test's own thread stays as it
    // was.
    std::thread([&] {
        // The system writes at most 16 bytes, its terminating zero included; the zeroed 17th keeps
        // the text terminated in any case.
        char name[17] = {};
        ThreadBase::setDebuggerThreadName("ConnectListener-extra");
        prctl(PR_GET_NAME, name);
        named = name;
        // A null name must leave the earlier one in place, hence the second reading.
        ThreadBase::setDebuggerThreadName(nullptr);
        prctl(PR_GET_NAME, name);
        unchanged = name;
    }).join();
    EXPECT_EQ(named, "ConnectListener");
    EXPECT_EQ(unchanged, "ConnectListener");
}

// Runnable.

class NoOpRunnable : public Runnable
{
public:
    int run(void*) override { return 0; }
};

TEST(RunnableTest, EnterLeaveAndExitDriveTheFlags)
{
    NoOpRunnable runnable;
    EXPECT_FALSE(runnable.running());
    EXPECT_FALSE(runnable.exitRequested());
    // enter() marks the run as running, and exit() only adds the request: the runnable counts as
    // running until leave(), which clears both flags.
    runnable.enter();
    runnable.exit();
    EXPECT_TRUE(runnable.running());
    EXPECT_TRUE(runnable.exitRequested());

    // A copy takes over both flags as they stand, here true and true.
    NoOpRunnable copy(runnable);
    EXPECT_TRUE(copy.running());
    EXPECT_TRUE(copy.exitRequested());

    runnable.leave();
    EXPECT_FALSE(runnable.running());
    EXPECT_FALSE(runnable.exitRequested());
    // The copy still held both flags from its construction, so reading false afterwards proves
    // that assignment carries them over too.
    copy = runnable;
    EXPECT_FALSE(copy.running());
    EXPECT_FALSE(copy.exitRequested());
}

// Thread.

// Counts its runs; with untilExit, each run lasts until its exit is requested.
class CountingRunnable : public Runnable
{
public:
    explicit CountingRunnable(bool untilExit)
        : m_untilExit(untilExit)
    {}
    // The argument is stored before the run is counted, so whoever sees the new count also sees
    // that run's data. With untilExit false the loop is skipped and the run returns at once.
    int run(void* data) override
    {
        lastData = data;
        ++runs;
        while (m_untilExit && !exitRequested())
            ThreadBase::sleep(1);
        return 0;
    }
    std::atomic<int> runs = 0;
    std::atomic<void*> lastData = nullptr;

private:
    bool m_untilExit;
};

TEST(ThreadTest, RunOnceRunsOnceAndEndsTheWorker)
{
    CountingRunnable runnable(false);
    int data = 0;
    Thread thread(&runnable, &data, "once");
    // true asks for a single run, after which the worker thread itself ends; the state is polled
    // because that happens on the worker.
    thread.start(true);
    ASSERT_TRUE(eventually([&] { return thread.getState() == ThreadBase::Finished; }));
    EXPECT_EQ(runnable.runs, 1);
    EXPECT_EQ(runnable.lastData, &data);
    thread.start(true); // still marked started: nothing runs
    thread.start(false);
    EXPECT_EQ(runnable.runs, 1);
}

TEST(ThreadTest, RepeatedRunsLastUntilStop)
{
    // Each run returns at once, so a count above 3 can only come from the worker calling run()
    // again and again.
    CountingRunnable runnable(false);
    Thread thread(&runnable, nullptr, nullptr);
    thread.start(false);
    ASSERT_TRUE(eventually([&] { return runnable.runs > 3; }));
    thread.stop(true);
    // Read after stop(true) has returned; a count taken earlier could still grow legitimately.
    const int runs = runnable.runs;
    // Proves the stop: time for runs that go on to show.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runnable.runs, runs);
    EXPECT_FALSE(runnable.running());
}

// Takes one worker through three start and stop cycles. The run ends only on an exit request, so
// after cycle 2 the count must be exactly 2: a lost start would leave 1, and a request left over
// from the cycle before would end runs early and let them repeat.
TEST(ThreadTest, StopAsksTheRunToExitAndStartRunsItAgain)
{
    CountingRunnable runnable(true);
    Thread thread(&runnable, nullptr, "cycles");
    for (int cycle = 1; cycle <= 3; ++cycle) {
        thread.start(false);
        // Checked without polling: start() must have marked the runnable as running by the time it
        // returns, even if run() has not been entered yet.
        EXPECT_TRUE(runnable.running());
        thread.stop(true);
        EXPECT_FALSE(runnable.running());
        EXPECT_EQ(runnable.runs, cycle);
    }
}

TEST(ThreadTest, WaitReturnsOnceTheRunHasReturned)
{
    CountingRunnable runnable(true);
    Thread thread(&runnable, nullptr, nullptr);
    thread.start(false);
    // Taken here, on the test's thread, because inside the lambda the call would give the
    // stopper's id.
    const pid_t waiter = currentThreadId();
    std::thread stopper([&] {
        // The stop comes once the waiter waits.
        EXPECT_TRUE(eventually([&] { return isBlockedIn(waiter, {SYS_futex}); }));
        thread.stop(false);
    });
    // Blocks until the stopper's request has ended the run, so running() must be false right after
    // it.
    thread.wait();
    EXPECT_FALSE(runnable.running());
    stopper.join();
}

TEST(ThreadTest, NeverStartedThreadIsDestroyedWithoutRunning)
{
    CountingRunnable runnable(false);
    {
        // The inner scope ends the Thread before the count is read; its destructor must return
        // although no run was ever started.
        Thread thread(&runnable, nullptr, "idle");
    }
    EXPECT_EQ(runnable.runs, 0);
}

TEST(ThreadTest, DestroyingARunningThreadEndsItsRun)
{
    // This run never ends by itself, so the destructor has to request the exit and wait; otherwise
    // it would hang here or leave the runnable in use.
    CountingRunnable runnable(true);
    {
        Thread thread(&runnable, nullptr, nullptr);
        thread.start(false);
    }
    EXPECT_EQ(runnable.runs, 1);
    EXPECT_FALSE(runnable.running());
}

// A run-once thread whose end was already waited for must neither hang a later wait nor its destruction.
TEST(ThreadTest, RunOnceWaitedForCanBeWaitedForAgainAndDestroyed)
{
    CountingRunnable runnable(false);
    {
        // Two waits, a stop and the destructor all come after the single run may be long over;
        // each must notice that instead of waiting for an end that will not come again.
        Thread thread(&runnable, nullptr, nullptr);
        thread.start(true);
        thread.wait();
        thread.wait();
        thread.stop(true);
    }
    EXPECT_EQ(runnable.runs, 1);
}

TEST(ThreadTest, ExitEndsTheWorkerForGood)
{
    CountingRunnable runnable(true);
    Thread thread(&runnable, nullptr, nullptr);
    thread.start(false);
    EXPECT_FALSE(thread.exitRequested());
    thread.exit();
    EXPECT_TRUE(thread.exitRequested());
    // exit() returns only after the run has left, whereas the worker thread may take a little
    // longer to reach Finished.
    EXPECT_FALSE(runnable.running());
    ASSERT_TRUE(eventually([&] { return thread.getState() == ThreadBase::Finished; }));
    // From here on the worker is gone. Each of these calls must return without blocking, and
    // start() must not bring about a second run.
    thread.start(false);
    thread.stop(true);
    thread.wait();
    thread.exit();
    EXPECT_EQ(runnable.runs, 1);
}

TEST(ThreadTest, NameIsAnOwnedCopy)
{
    CountingRunnable runnable(false);
    std::string name = "AVDeviceProxyThread";
    Thread thread(&runnable, nullptr, name.c_str());
    // Overwrites the caller's text after construction: a Thread that had kept only the pointer
    // would no longer show the old name.
    name = "changed";
    EXPECT_STREQ(thread.getName(), "AVDeviceProxyThread");
    thread.setName("Demultiplexer");
    EXPECT_STREQ(thread.getName(), "Demultiplexer");
    // Null removes the name, and getName() then gives null rather than an empty text.
    thread.setName(nullptr);
    EXPECT_EQ(thread.getName(), nullptr);
}

} // namespace

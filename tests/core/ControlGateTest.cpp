// Control of a node or device by one context at a time: deadlines, unlimited waits, removal, release and
// the log of refused requests.
#include "core/context/ControlGate.h"

#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Core {
namespace {

using namespace std::chrono_literals;

// Stands for a context; the gate only compares addresses.
struct FakeContext
{};

// The gate's two callbacks append to the vectors below, so a test can check which context gained
// or lost control and how often, beside asking the gate itself.
class ControlGateTest : public ::testing::Test
{
protected:
    ControlGate<FakeContext> gate{"node", [this](FakeContext* c) { attached.push_back(c); },
                                  [this](FakeContext* c) { detached.push_back(c); }};
    // Reads the flag at each call, so a request that is already waiting can learn of a removal
    // that happens later. The flag is atomic because a test sets it while a request on another
    // thread may be reading it.
    ControlGate<FakeContext>::GoneTest gone = [this] { return removed.load(); };
    std::atomic<bool> removed{false};
    // Neither vector has a lock. The test that has control granted on another thread looks at them
    // after that thread's future has finished.
    std::vector<FakeContext*> attached;
    std::vector<FakeContext*> detached;
    FakeContext first;
    FakeContext second;
};

class ControlGateTimeouts : public ControlGateTest, public ::testing::WithParamInterface<int>
{};

TEST_P(ControlGateTimeouts, NegativeOtherThanNoLimitIsAnArgumentFailure)
{
    try {
        gate.request(&first, GetParam(), gone);
        // FAIL returns from the test body, so it does not reach the handler below.
        FAIL() << "accepted " << GetParam();
    } catch (const ArgumentException& failure) {
        EXPECT_NE(std::string(failure.what()).find("timeout"), std::string::npos) << failure.what();
    }
    // Control was free, so a request that was granted before its time-out was checked would show
    // here.
    EXPECT_EQ(gate.holder(), nullptr);
}

// -2 is the neighbour of -1, the value for no limit. INT32_MIN has no positive counterpart in an
// int, so a check that negated the value would overflow.
INSTANTIATE_TEST_SUITE_P(Refused, ControlGateTimeouts, ::testing::Values(-2, -500, INT32_MIN));

TEST_F(ControlGateTest, FreeControlIsGrantedAtOnceEvenWithZeroTimeout)
{
    gate.request(&first, 0, gone);
    EXPECT_TRUE(gate.isHeldBy(&first));
    EXPECT_EQ(attached, std::vector<FakeContext*>{&first});
}

TEST_F(ControlGateTest, SecondRequestOfTheHolderFailsAndKeepsControl)
{
    gate.request(&first, 0, gone);
    // The failure is of the argument, not a time-out: the holder would be waiting for itself. The
    // single entry in attached shows that the refused request did not run the callback again.
    EXPECT_THROW(gate.request(&first, 0, gone), ArgumentException);
    EXPECT_TRUE(gate.isHeldBy(&first));
    EXPECT_EQ(attached.size(), 1u);
}

TEST_F(ControlGateTest, HeldControlWithZeroTimeoutTimesOut)
{
    gate.request(&first, 0, gone);
    EXPECT_THROW(gate.request(&second, 0, gone), TimeoutException);
    EXPECT_TRUE(gate.isHeldBy(&first));
}

// A refusal is logged once for the same asker and holder, whatever its time-out; again after a new wait
// (an ask more than the gap after the answer to the asker's last one, not after its last ask), another
// holding (the holder let go, or another holds), a grant of the asker in between, or a context gone (or
// another at its address).
TEST_F(ControlGateTest, ARefusalIsLoggedOnceForTheSameAskerAndHoldingWithinOneWait)
{
    Kestravion::Test::WarningLog log;
    // Compares whole texts, so a warning that merely contains this one is not counted.
    const auto timeOutLines = [&] {
        const std::vector<std::string> warnings = log.warnings();
        return std::count(warnings.begin(), warnings.end(), "\"Kestravion::TimeoutException\" thrown");
    };
    const auto pastTheGap = [] { std::this_thread::sleep_for(ControlGate<FakeContext>::newWaitGap + 50ms); };
    // Has to stay above newWaitGap; otherwise the step that uses it no longer shows that a long
    // wait by itself starts no new one.
    constexpr int longerThanTheGap = 400;
    FakeContext third;
    FakeContext fourth;
    struct Step
    {
        const char* name;
        std::function<void()> before;
        FakeContext* asker;
        int timeoutMs;
        bool logged;
    };
    // The steps are one sequence on one gate. Each builds on the holder and the last answer left
    // by those before it, so moving or removing one can change what the later ones should log.
    const Step steps[] = {
            {"a first refusal", [&] { gate.request(&first, 0, gone); }, &second, 0, true},
            {"the same again", {}, &second, 0, false},
            {"another time-out", {}, &second, 20, false},
            {"a wait longer than the gap, asked at once", {}, &second, longerThanTheGap, false},
            {"asked at once after that wait's answer", {}, &second, 0, false},
            {"another asker", {}, &third, 0, true},
            {"a new wait, past the gap", pastTheGap, &second, 0, true},
            {"the holder let go and took control again",
             [&] {
                 gate.release(&first);
                 gate.request(&first, 0, gone);
             },
             &second, 0, true},
            {"the same holding again", {}, &second, 0, false},
            {"the asker granted in between",
             [&] {
                 gate.release(&first);
                 gate.request(&second, 0, gone);
                 gate.release(&second);
                 gate.request(&first, 0, gone);
             },
             &second, 0, true},
            {"another holder",
             [&] {
                 gate.release(&first);
                 gate.request(&fourth, 0, gone);
             },
             &second, 0, true},
            {"the asker gone", [&] { gate.forgetRefusals(&second); }, &second, 0, true},
            {"the holder gone, and another at its address",
             [&] {
                 gate.forget(&fourth);
                 gate.request(&fourth, 0, gone);
             },
             &second, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Steps that need no preparation have an empty function, and calling that would throw.
        if (step.before)
            step.before();
        // Counted after the preparation, so that whatever it logs is not put down to the request
        // under test.
        const auto linesBefore = timeOutLines();
        EXPECT_THROW(gate.request(step.asker, step.timeoutMs, gone), TimeoutException);
        EXPECT_EQ(timeOutLines() - linesBefore, step.logged ? 1 : 0);
    }
}

TEST_F(ControlGateTest, RemovedSubjectGrantsNothing)
{
    removed = true;
    // Control is free here, so the removal alone is what refuses the request, and not as a
    // time-out.
    EXPECT_THROW(gate.request(&first, 100, gone), ArgumentException);
    EXPECT_EQ(gate.holder(), nullptr);
}

TEST_F(ControlGateTest, ReleaseByOtherThanTheHolderChangesNothing)
{
    gate.request(&first, 0, gone);
    EXPECT_FALSE(gate.release(&second));
    EXPECT_FALSE(gate.release(nullptr));
    EXPECT_TRUE(gate.isHeldBy(&first));
    EXPECT_TRUE(detached.empty());
}

// Wake-ups that find control still held must not restart the time-out: with a restarted wait the
// request below would outlast the steady wake-ups.
TEST_F(ControlGateTest, TimeoutIsADeadlineFromTheRequestNotFromTheLastWakeUp)
{
    gate.request(&first, 0, gone);
    std::atomic<bool> done{false};
    std::thread waker([&] {
        // The limit lets the test end even if wake-ups did restart the wait: they stop after 10 s,
        // the request times out 300 ms later, and the check against 5 s fails instead of the test
        // hanging.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < until) {
            gate.wakeAll();
            std::this_thread::sleep_for(20ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(gate.request(&second, 300, gone), TimeoutException);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Set before the join, which would otherwise last until the waker's own 10 s are over.
    done = true;
    waker.join();
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s);
}

TEST_F(ControlGateTest, UnlimitedWaitIsGrantedOnRelease)
{
    gate.request(&first, 0, gone);
    auto waiting = std::async(std::launch::async, [&] { gate.request(&second, -1, gone); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    EXPECT_TRUE(gate.release(&first));
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    // Rethrows whatever the request threw on its thread, so a refusal fails the test here.
    waiting.get();
    EXPECT_TRUE(gate.isHeldBy(&second));
    EXPECT_EQ(detached, std::vector<FakeContext*>{&first});
}

// Nobody wakes the waiter: it must find the removal by looking again on its own.
TEST_F(ControlGateTest, UnlimitedWaitNoticesRemovalWithoutAWakeUp)
{
    gate.request(&first, 0, gone);
    auto waiting = std::async(std::launch::async, [&] { gate.request(&second, -1, gone); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    removed = true;
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    // The exception crosses from the waiting thread in the future and appears at get.
    EXPECT_THROW(waiting.get(), ArgumentException);
    EXPECT_TRUE(gate.isHeldBy(&first));
}

TEST_F(ControlGateTest, ReleaseAnyEndsWhateverControlIsHeld)
{
    // With control free there is nobody to name, so the answer is null; otherwise it is the
    // context that lost control.
    EXPECT_EQ(gate.releaseAny(), nullptr);
    gate.request(&first, 0, gone);
    EXPECT_EQ(gate.releaseAny(), &first);
    EXPECT_EQ(gate.holder(), nullptr);
    EXPECT_EQ(detached, std::vector<FakeContext*>{&first});
}

} // namespace
} // namespace Kestravion::Core

// The rounds of a control wait through the server, on a clock of the test's: a round after each time-out
// until the deadline, whose last pause ends at it; any other answer ends the wait as it came.
#include <Kestravion/Exception.h>

#include "api/ControlWait.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Clock = KVR::Stub::ControlWaitTiming::Clock;

// What the server answers to one round, and how long that round takes.
struct Answer
{
    enum class Kind
    {
        Granted,
        TimedOut,
        Removed,
        Broken,
    };
    Kind kind;
    std::chrono::milliseconds takes{0};
};

// A round as the server saw it: when it came (ms from the call) and the time-out it carried.
struct Round
{
    long long at;
    std::int32_t timeoutMs;
    bool operator==(const Round&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Round& round)
{
    return out << "{" << round.at << " ms, " << round.timeoutMs << "}";
}

using Kind = Answer::Kind;

// The answers of the server in turn, how the wait ends (the answer it passes on) and the rounds it asked.
struct Case
{
    const char* name;
    std::int32_t timeoutMs;
    std::vector<Answer> answers;
    Kind outcome;
    std::vector<Round> rounds;
};

constexpr Answer timedOut{Kind::TimedOut};
constexpr Answer granted{Kind::Granted};

TEST(ControlWait, AsksInRoundsUntilAnAnswerOtherThanATimeOutOrTheDeadline)
{
    const std::vector<Case> cases{
            {"without limit, granted at the fourth round",
             -1,
             {timedOut, timedOut, timedOut, granted},
             Kind::Granted,
             {{0, 0}, {100, 0}, {200, 0}, {300, 0}}},
            {"without limit, free at once", -1, {granted}, Kind::Granted, {{0, 0}}},
            {"250 ms, never free: the last pause ends at the deadline",
             250,
             {timedOut, timedOut, timedOut, timedOut},
             Kind::TimedOut,
             {{0, 0}, {100, 0}, {200, 0}, {250, 0}}},
            {"1000 ms, granted at the second round",
             1000,
             {timedOut, granted},
             Kind::Granted,
             {{0, 0}, {100, 0}}},
            {"without limit, the node removed at the third round",
             -1,
             {timedOut, timedOut, {Kind::Removed}},
             Kind::Removed,
             {{0, 0}, {100, 0}, {200, 0}}},
            {"without limit, the connection broken at the second round",
             -1,
             {timedOut, {Kind::Broken}},
             Kind::Broken,
             {{0, 0}, {100, 0}}},
            {"a round slower than the deadline is the last",
             300,
             {{Kind::TimedOut, 400ms}},
             Kind::TimedOut,
             {{0, 0}}},
            {"the pause begins when the round was answered",
             1000,
             {{Kind::TimedOut, 60ms}, granted},
             Kind::Granted,
             {{0, 0}, {160, 0}}},
            {"0 ms: one round, as asked", 0, {timedOut}, Kind::TimedOut, {{0, 0}}},
            {"a time-out the server refuses: one round, as asked",
             -5,
             {{Kind::Removed}},
             Kind::Removed,
             {{0, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start{};
        Clock::time_point now = start;
        KVR::Stub::ControlWaitTiming timing;
        timing.now = [&] { return now; };
        timing.pauseUntil = [&](Clock::time_point until) {
            EXPECT_GE(until, now);
            now = until;
        };
        std::vector<Round> rounds;
        const auto round = [&](std::int32_t timeoutMs) {
            rounds.push_back(
                    {std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count(), timeoutMs});
            const Answer& answer = c.answers.at(rounds.size() - 1);
            now += answer.takes;
            switch (answer.kind) {
            case Kind::Granted:
                return;
            case Kind::TimedOut:
                throw PTimeoutException::create();
            case Kind::Removed:
                throw PArgumentException::create("node", "node is removed");
            case Kind::Broken:
                throw PTransportException::create("unable to receive message (connection broken by peer)");
            }
        };
        Kind outcome = Kind::Granted;
        try {
            KVR::Stub::waitForControl(c.timeoutMs, round, timing);
        } catch (const TimeoutException&) {
            outcome = Kind::TimedOut;
        } catch (const ArgumentException&) {
            outcome = Kind::Removed;
        } catch (const TransportException&) {
            outcome = Kind::Broken;
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(rounds, c.rounds);
    }
}

} // namespace
} // namespace Kestravion::Test

// The rounds of a control wait through the server, on a clock of the test's: each the timed request with a
// time-out of 0, one after each "not yet" until the deadline, whose last pause ends at it, where the round
// is the last; any other failure ends the wait as it came.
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

// What the server answers to one round, and how long it takes.
struct Answer
{
    enum class Kind
    {
        Granted,
        NotYet, // the TimeoutException of a round
        Removed,
        Broken,
        TimeoutRefused, // ArgumentException ("timeout"), as the wait refuses a time-out below -1
    };
    Kind kind;
    std::chrono::milliseconds takes{0};
};

using Kind = Answer::Kind;

// The answers of the server in turn, how the wait ends (the answer it passes on) and when it asked (ms
// from the call), every round the timed request with a time-out of 0.
struct Case
{
    const char* name;
    std::int32_t timeoutMs;
    std::vector<Answer> answers;
    Kind outcome;
    std::vector<long long> askedAt;
};

constexpr Answer notYet{Kind::NotYet};
constexpr Answer granted{Kind::Granted};

TEST(ControlWait, AsksInRoundsOfZeroUntilGrantedOrFailedOrPastTheDeadline)
{
    const std::vector<Case> cases{
            {"without limit, granted at the fourth round",
             -1,
             {notYet, notYet, notYet, granted},
             Kind::Granted,
             {0, 100, 200, 300}},
            {"without limit, free at once", -1, {granted}, Kind::Granted, {0}},
            {"250 ms, never free: the last pause ends at the deadline, where the round times out",
             250,
             {notYet, notYet, notYet, notYet},
             Kind::NotYet,
             {0, 100, 200, 250}},
            {"250 ms, free at the deadline: the last round grants it",
             250,
             {notYet, notYet, notYet, granted},
             Kind::Granted,
             {0, 100, 200, 250}},
            {"1000 ms, granted at the second round", 1000, {notYet, granted}, Kind::Granted, {0, 100}},
            {"without limit, the node removed at the third round",
             -1,
             {notYet, notYet, {Kind::Removed}},
             Kind::Removed,
             {0, 100, 200}},
            {"without limit, the connection broken at the second round",
             -1,
             {notYet, {Kind::Broken}},
             Kind::Broken,
             {0, 100}},
            {"a round answered after the deadline is the last",
             300,
             {{Kind::NotYet, 400ms}},
             Kind::NotYet,
             {0}},
            {"the pause begins when the round was answered",
             1000,
             {{Kind::NotYet, 60ms}, granted},
             Kind::Granted,
             {0, 160}},
            {"0 ms: one round", 0, {notYet}, Kind::NotYet, {0}},
            {"0 ms, free: one round", 0, {granted}, Kind::Granted, {0}},
            {"a refusal of the time-out from the server ends the wait",
             -1,
             {{Kind::TimeoutRefused}},
             Kind::TimeoutRefused,
             {0}},
            {"a time-out below -1: refused here, nothing sent", -5, {}, Kind::TimeoutRefused, {}},
            {"-2, which earlier builds sent as their rounds: refused here, nothing sent",
             -2,
             {},
             Kind::TimeoutRefused,
             {}},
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
        std::vector<long long> askedAt;
        const auto answer = [&] {
            askedAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            const Answer& given = c.answers.at(askedAt.size() - 1);
            now += given.takes;
            switch (given.kind) {
            case Kind::Granted:
                return;
            case Kind::NotYet:
                throw PTimeoutException::create();
            case Kind::Removed:
                throw PArgumentException::create("node", "node is removed");
            case Kind::Broken:
                throw PTransportException::create("unable to receive message (connection broken by peer)");
            case Kind::TimeoutRefused:
                throw PArgumentException::create("timeout", "a time-out is -1 (no limit) or 0 ms and more");
            }
        };
        Kind outcome = Kind::Granted;
        try {
            KVR::Stub::waitForControl(c.timeoutMs, answer, timing);
        } catch (const TimeoutException&) {
            outcome = Kind::NotYet;
        } catch (const ArgumentException& failure) {
            outcome = failure.getParameterName() == "timeout" ? Kind::TimeoutRefused : Kind::Removed;
        } catch (const TransportException&) {
            outcome = Kind::Broken;
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(askedAt, c.askedAt);
    }
}

} // namespace
} // namespace Kestravion::Test

// The rounds of a control wait through the server, on a clock of the test's: a round after each "not yet"
// until the deadline, whose last pause ends at it and where the request with a time-out of 0 is asked once;
// rounds of 0 for a server that refuses the round's time-out; any other failure ends the wait as it came.
#include <Kestravion/Exception.h>

#include "api/ControlWait.h"
#include "ipc/dispatch/ControlRound.h"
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

// What the server answers to one round or request, and how long it takes.
struct Answer
{
    enum class Kind
    {
        Granted,
        NotYet, // the TimeoutException of a round or of the request
        Removed,
        Broken,
        TimeoutRefused, // ArgumentException ("timeout"), as a server refuses a time-out below -1
    };
    Kind kind;
    std::chrono::milliseconds takes{0};
};

// What the server was asked and when (ms from the call): the timed request with its time-out.
struct Ask
{
    long long at;
    std::int32_t timeoutMs;
    bool operator==(const Ask&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ask& ask)
{
    return out << "{" << ask.at << " ms, " << ask.timeoutMs << "}";
}

// A round: the timed request with the round's time-out.
Ask round(long long at)
{
    return {at, KVR::controlRoundTimeoutMs};
}

Ask request(long long at, std::int32_t timeoutMs)
{
    return {at, timeoutMs};
}

using Kind = Answer::Kind;

// The answers of the server in turn, how the wait ends (the answer it passes on) and what it asked.
struct Case
{
    const char* name;
    std::int32_t timeoutMs;
    std::vector<Answer> answers;
    Kind outcome;
    std::vector<Ask> asked;
};

constexpr Answer notYet{Kind::NotYet};
constexpr Answer granted{Kind::Granted};
constexpr Answer timeoutRefused{Kind::TimeoutRefused};

TEST(ControlWait, AsksInRoundsUntilGrantedOrFailedAndAsksTheRequestAtTheDeadline)
{
    const std::vector<Case> cases{
            {"without limit, granted at the fourth round",
             -1,
             {notYet, notYet, notYet, granted},
             Kind::Granted,
             {round(0), round(100), round(200), round(300)}},
            {"without limit, free at once", -1, {granted}, Kind::Granted, {round(0)}},
            {"250 ms, never free: the last pause ends at the deadline, where the request times out",
             250,
             {notYet, notYet, notYet, notYet},
             Kind::NotYet,
             {round(0), round(100), round(200), request(250, 0)}},
            {"250 ms, free at the deadline: the request grants it",
             250,
             {notYet, notYet, notYet, granted},
             Kind::Granted,
             {round(0), round(100), round(200), request(250, 0)}},
            {"1000 ms, granted at the second round",
             1000,
             {notYet, granted},
             Kind::Granted,
             {round(0), round(100)}},
            {"without limit, the node removed at the third round",
             -1,
             {notYet, notYet, {Kind::Removed}},
             Kind::Removed,
             {round(0), round(100), round(200)}},
            {"without limit, the connection broken at the second round",
             -1,
             {notYet, {Kind::Broken}},
             Kind::Broken,
             {round(0), round(100)}},
            {"a round slower than the deadline: the request follows at once",
             300,
             {{Kind::NotYet, 400ms}, notYet},
             Kind::NotYet,
             {round(0), request(400, 0)}},
            {"the pause begins when the round was answered",
             1000,
             {{Kind::NotYet, 60ms}, granted},
             Kind::Granted,
             {round(0), round(160)}},
            {"0 ms: the request once, as asked", 0, {notYet}, Kind::NotYet, {request(0, 0)}},
            {"a server that refuses the round's time-out: rounds of 0 from then on",
             -1,
             {timeoutRefused, notYet, notYet, granted},
             Kind::Granted,
             {round(0), request(0, 0), request(100, 0), request(200, 0)}},
            {"a server that refuses the round's time-out, timed: the request at the deadline as ever",
             150,
             {timeoutRefused, notYet, notYet, notYet},
             Kind::NotYet,
             {round(0), request(0, 0), request(100, 0), request(150, 0)}},
            {"a server that refuses a time-out of 0 too: the refusal ends the wait",
             -1,
             {timeoutRefused, timeoutRefused},
             Kind::TimeoutRefused,
             {round(0), request(0, 0)}},
            {"a time-out below -1: refused here, nothing sent", -5, {}, Kind::TimeoutRefused, {}},
            {"the round's own time-out from a caller: refused here, nothing sent",
             KVR::controlRoundTimeoutMs,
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
        std::vector<Ask> asked;
        const auto answer = [&](std::int32_t timeoutMs) {
            asked.push_back(
                    {std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count(), timeoutMs});
            const Answer& given = c.answers.at(asked.size() - 1);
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
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace
} // namespace Kestravion::Test

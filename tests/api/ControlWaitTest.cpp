// The rounds of a control wait through the server, on a clock of the test's: a round after each "not yet"
// until the deadline, whose last pause ends at it and where the timed request is asked once; any failure
// ends the wait as it came.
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

// What the server answers to one round or request, and how long it takes.
struct Answer
{
    enum class Kind
    {
        Granted,
        NotYet, // a round's false, the request's TimeoutException
        Removed,
        Broken,
    };
    Kind kind;
    std::chrono::milliseconds takes{0};
};

// What the server was asked and when (ms from the call): a round, or the timed request with its time-out.
struct Ask
{
    long long at;
    bool request = false;
    std::int32_t timeoutMs = 0;
    bool operator==(const Ask&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ask& ask)
{
    out << "{" << ask.at << " ms, ";
    if (ask.request)
        return out << "request " << ask.timeoutMs << "}";
    return out << "round}";
}

Ask round(long long at)
{
    return {at};
}

Ask request(long long at, std::int32_t timeoutMs)
{
    return {at, true, timeoutMs};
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
            {"a time-out the server refuses: the request once, as asked",
             -5,
             {{Kind::Removed}},
             Kind::Removed,
             {request(0, -5)}},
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
        // The server's answer to the ask just noted: true once granted, false for "not yet".
        const auto answer = [&](Ask ask) {
            ask.at = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
            asked.push_back(ask);
            const Answer& given = c.answers.at(asked.size() - 1);
            now += given.takes;
            switch (given.kind) {
            case Kind::Granted:
                return true;
            case Kind::NotYet:
                return false;
            case Kind::Removed:
                throw PArgumentException::create("node", "node is removed");
            case Kind::Broken:
                throw PTransportException::create("unable to receive message (connection broken by peer)");
            }
            return false;
        };
        Kind outcome = Kind::Granted;
        try {
            KVR::Stub::waitForControl(
                    c.timeoutMs,
                    [&](std::int32_t timeoutMs) {
                        if (!answer(request(0, timeoutMs)))
                            throw PTimeoutException::create();
                    },
                    [&] { return answer(round(0)); }, timing);
        } catch (const TimeoutException&) {
            outcome = Kind::NotYet;
        } catch (const ArgumentException&) {
            outcome = Kind::Removed;
        } catch (const TransportException&) {
            outcome = Kind::Broken;
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace
} // namespace Kestravion::Test

// The benchmark's termination signals, read from a pipe the test writes them to, at times the test gives: a
// signal after the first one's copies ends the process at once, even while the quit of the first waits for
// ever (in client mode, behind a stop of the nodes that never ends); the quits go on until the loop has
// ended, and one that fails otherwise is kept for the main thread.
#include "TerminationSignalWatch.h"

#include <Kestravion/Context.h>

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using Benchmark::TerminationSignalWatch;
using Kestravion::Test::eventually;
using namespace std::chrono_literals;

// A started watch over a pipe: the test sends the signals with their times (after the first's), gives the
// quit, and sees the quits made and the ends the watch asked for.
class WatchedPipe
{
public:
    WatchedPipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        m_writeEnd = ends[1];
        watch.emplace(
                ends[0],
                [this] {
                    const std::lock_guard lock(m_mutex);
                    const std::chrono::steady_clock::time_point time = m_times.front();
                    m_times.pop_front();
                    return time;
                },
                [this](int status) {
                    const std::lock_guard lock(m_mutex);
                    m_ends.push_back(status);
                });
        watch->start();
    }

    ~WatchedPipe()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quitsReleased = true;
        }
        m_released.notify_all();
        watch.reset();
        ::close(m_writeEnd);
    }

    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    // The signal as the kernel's signal descriptor gives it.
    void send(int signal, std::chrono::milliseconds at)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_times.push_back(std::chrono::steady_clock::time_point{} + at);
        }
        signalfd_siginfo info{};
        info.ssi_signo = static_cast<std::uint32_t>(signal);
        ASSERT_EQ(::write(m_writeEnd, &info, sizeof info), static_cast<ssize_t>(sizeof info));
    }

    // Each quit is counted, then does what the step given does; blocked, it returns once the case ends.
    enum class Quit
    {
        Returns,
        WaitsForEver,
    };
    void giveQuit(Quit kind, std::function<void(int quit)> step = {})
    {
        watch->quitLoopWith([this, kind, step] {
            std::unique_lock lock(m_mutex);
            const int quit = ++m_quits;
            if (kind == Quit::WaitsForEver)
                m_released.wait(lock, [this] { return m_quitsReleased; });
            lock.unlock();
            if (step)
                step(quit);
        });
    }

    int quits()
    {
        const std::lock_guard lock(m_mutex);
        return m_quits;
    }

    std::vector<int> ends()
    {
        const std::lock_guard lock(m_mutex);
        return m_ends;
    }

    std::optional<TerminationSignalWatch> watch;

private:
    int m_writeEnd = -1;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::deque<std::chrono::steady_clock::time_point> m_times;
    std::vector<int> m_ends;
    int m_quits = 0;
    bool m_quitsReleased = false;
};

TEST(TerminationSignalWatch, ALaterSignalEndsAtOnceWhileTheQuitWaitsForEver)
{
    WatchedPipe pipe;
    pipe.giveQuit(WatchedPipe::Quit::WaitsForEver);
    pipe.send(SIGINT, 0ms);
    ASSERT_TRUE(eventually([&] { return pipe.quits() == 1; }));
    pipe.send(SIGINT, 1000ms);
    ASSERT_TRUE(eventually([&] { return !pipe.ends().empty(); })) << "the second signal was not read";
    EXPECT_EQ(pipe.ends(), std::vector<int>{128 + SIGINT});
    EXPECT_EQ(pipe.watch->signalNumber(), SIGINT);
}

// The copies of the first signal (within a second of it) are passed over; the first signal after them ends
// the process with its own number, whether or not a loop can be quit yet.
TEST(TerminationSignalWatch, PassesOverTheCopiesOfTheFirstSignal)
{
    struct Sent
    {
        int signal;
        std::chrono::milliseconds at;
    };
    struct Case
    {
        std::vector<Sent> signals;
        bool quitGiven;
        int end;
    };
    const Case cases[] = {
            {{{SIGINT, 0ms}, {SIGTERM, 500ms}, {SIGHUP, 1500ms}}, true, 128 + SIGHUP},
            {{{SIGTERM, 0ms}, {SIGTERM, 999ms}, {SIGINT, 1000ms}}, true, 128 + SIGINT},
            {{{SIGHUP, 0ms}, {SIGTERM, 3000ms}}, false, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        WatchedPipe pipe;
        if (c.quitGiven)
            pipe.giveQuit(WatchedPipe::Quit::Returns);
        for (const Sent& sent : c.signals)
            pipe.send(sent.signal, sent.at);
        ASSERT_TRUE(eventually([&] { return !pipe.ends().empty(); }));
        EXPECT_EQ(pipe.ends(), std::vector<int>{c.end});
        EXPECT_EQ(pipe.watch->signalNumber(), c.signals.front().signal);
    }
}

// A quit before the loop runs is refused (InvalidOperationException): it is made again until the loop has
// ended; a signal alone never ends the process.
TEST(TerminationSignalWatch, QuitsAgainUntilTheLoopHasEnded)
{
    WatchedPipe pipe;
    pipe.giveQuit(WatchedPipe::Quit::Returns, [](int quit) {
        if (quit < 3)
            Kestravion::Context().quit();
    });
    pipe.send(SIGHUP, 0ms);
    ASSERT_TRUE(eventually([&] { return pipe.quits() >= 3; }));
    pipe.watch->loopEnded();
    EXPECT_EQ(pipe.watch->signalNumber(), SIGHUP);
    EXPECT_EQ(pipe.watch->quitFailure(), "");
    pipe.watch.reset();
    EXPECT_EQ(pipe.ends(), std::vector<int>{});
}

// A quit that fails otherwise (the connection to the server broke) ends the quits; the main thread tells it.
TEST(TerminationSignalWatch, KeepsAQuitThatFailedForTheMainThread)
{
    WatchedPipe pipe;
    pipe.giveQuit(WatchedPipe::Quit::Returns, [](int) { throw std::runtime_error("connection broken"); });
    pipe.send(SIGTERM, 0ms);
    ASSERT_TRUE(eventually([&] { return !pipe.watch->quitFailure().empty(); }));
    EXPECT_EQ(pipe.watch->quitFailure(), "connection broken");
    pipe.watch.reset();
    EXPECT_EQ(pipe.quits(), 1);
}

} // namespace

// Writes from a program's second thread while its loop runs: the emulated KV150's depth and colour nodes
// stream at the camera's own rate (depth 60 frames a second, colour 30), standalone and through the server
// the library starts, one mode a benchmark. Another thread writes setConfidenceThreshold,
// ColorNode::setBrightness and setEnableVertices in a group every 200 ms, each write timed; then it changes
// the depth configuration back and forth, each change timed, while a reader asks getConfiguration 50 ms
// into each change: in client mode a second context of the program that streams the depth node too (another
// client of the server), standalone the same context from a third thread. Figures, in ms: median and worst
// of each setter and of a group of three, of a change, of the reader's getConfiguration, and the longest
// gap between two depth samples of the loop while the changes ran. Goals: no setter waits longer than one
// dispatch (a frame period at the depth rate, 16.7 ms, and the sample's delivery); a change takes the
// stop and restart of the stream (about 480 ms) from any thread; the reader waits at most for the rest of
// the change in progress.
//
// Without settings each mode writes 5 groups and 2 changes; KESTRAVION_BENCH_FULL=1 gives 50 and 10. Runs
// itself in the test sandbox under the camera rig with the KV150's plug-ins.
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/EventHandler.h>

#include "e2e/DepthStream.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Kestravion;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Durations in ms, with their median and worst.
class Durations
{
public:
    void add(Clock::duration duration)
    {
        m_ms.push_back(std::chrono::duration<double, std::milli>(duration).count());
    }
    // Times call.
    template <typename Call>
    void time(Call call)
    {
        const Clock::time_point start = Clock::now();
        call();
        add(Clock::now() - start);
    }
    double median() const
    {
        if (m_ms.empty())
            return 0;
        std::vector<double> sorted = m_ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worst() const { return m_ms.empty() ? 0 : *std::max_element(m_ms.begin(), m_ms.end()); }
    bool empty() const { return m_ms.empty(); }

private:
    std::vector<double> m_ms;
};

ColorNode firstColorNode(Context& context)
{
    for (Device& device : context.getDevices()) {
        for (const Node& node : device.getNodes()) {
            if (node.is<ColorNode>())
                return node.as<ColorNode>();
        }
    }
    throw std::runtime_error("no camera has a colour node");
}

// The loop's depth samples: their count and, while a watch is on, the longest gap between two.
class SampleGaps
{
public:
    void sample(DepthNode, DepthNode::NewSampleReceivedData data)
    {
        Test::touchEnds(data.depthMap);
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_watching && m_count > 0)
            m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_count;
        m_changed.notify_all();
    }
    // False when fewer than count samples came within the bound.
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 20s, [&] { return m_count >= count; });
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_count;
    }
    void watch(bool on)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_watching = on;
    }
    // The longest gap watched, counting the one still open.
    double longestMs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::chrono::duration<double, std::milli>(std::max(m_longest, Clock::now() - m_last)).count();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
    bool m_watching = false;
    Clock::time_point m_last;
    Clock::duration m_longest{0};
};

using GapHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceivedData, SampleGaps>;

// A context streaming the camera's depth node with its depth map, and its colour node when asked, with its
// loop on a thread of its own; stopped and unregistered when it goes.
class Stream
{
public:
    Stream(Context context, bool withColor)
        : context(std::move(context))
        , depth(Test::firstDepthNode(this->context))
    {
        depth.setEnableDepthMap(true);
        depth.newSampleReceivedEvent().connect(new GapHandler(&samples, &SampleGaps::sample));
        this->context.registerNode(depth);
        if (withColor) {
            color = firstColorNode(this->context);
            color->setEnableColorMap(true);
            this->context.registerNode(*color);
        }
        this->context.startNodes();
        m_loop = std::thread([this] { this->context.run(); });
    }
    ~Stream()
    {
        context.quit();
        m_loop.join();
        context.stopNodes();
        context.unregisterNode(depth);
        if (color)
            context.unregisterNode(*color);
        depth.newSampleReceivedEvent().disconnect(new GapHandler(&samples, &SampleGaps::sample));
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    Context context;
    DepthNode depth;
    std::optional<ColorNode> color;
    SampleGaps samples;

private:
    std::thread m_loop;
};

// A configuration of the depth node other than the one it runs; none when it has no other.
std::optional<DepthNode::Configuration> otherConfiguration(DepthNode& depth)
{
    const DepthNode::Configuration current = depth.getConfiguration();
    for (const DepthNode::Configuration& candidate : depth.getConfigurations()) {
        if (candidate != current)
            return candidate;
    }
    return std::nullopt;
}

struct Figures
{
    Durations threshold;
    Durations brightness;
    Durations vertices;
    Durations group;
    Durations change;
    Durations reader;
    double longestGapMs = 0;
};

constexpr auto groupPeriod = 200ms;
constexpr auto readerDelay = 50ms;
constexpr auto changePause = 300ms;
constexpr int warmUpSamples = 30;

// The first failure of the threads of one measurement, rethrown once they have ended.
class Failures
{
public:
    template <typename Body>
    void guard(Body body)
    {
        try {
            body();
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_first)
                m_first = std::current_exception();
        }
    }
    void rethrow()
    {
        if (m_first)
            std::rethrow_exception(m_first);
    }

private:
    std::mutex m_lock;
    std::exception_ptr m_first;
};

std::optional<Figures> measure(bool client)
{
    const int groups = Bench::fullRun() ? 50 : 5;
    const int changes = Bench::fullRun() ? 10 : 2;
    Stream stream(client ? Context::create() : Context::createStandalone(), true);
    stream.context.requestControl(stream.depth);
    stream.context.requestControl(*stream.color);
    // The reader: another client's context streaming the same node, or this context again.
    std::optional<Stream> other;
    if (client)
        other.emplace(Context::create(), false);
    DepthNode readerNode = other ? other->depth : stream.depth;
    if (!stream.samples.waitFor(warmUpSamples) || (other && !other->samples.waitFor(warmUpSamples)))
        return std::nullopt;
    const std::optional<DepthNode::Configuration> switched = otherConfiguration(stream.depth);
    if (!switched)
        return std::nullopt;
    const DepthNode::Configuration first = stream.depth.getConfiguration();

    Figures figures;
    Failures failures;
    std::thread writer([&] {
        failures.guard([&] {
            Clock::time_point next = Clock::now();
            for (int group = 0; group < groups; ++group) {
                const Clock::time_point start = Clock::now();
                figures.threshold.time([&] { stream.depth.setConfidenceThreshold(60 + group % 2); });
                figures.brightness.time([&] { stream.color->setBrightness(group % 2 == 0 ? 55 : 50); });
                figures.vertices.time([&] { stream.depth.setEnableVertices(group % 2 == 0); });
                figures.group.add(Clock::now() - start);
                next += groupPeriod;
                std::this_thread::sleep_until(next);
            }
        });
    });
    writer.join();
    failures.rethrow();

    // The changes, each with the reader's call 50 ms into it.
    stream.samples.watch(true);
    std::mutex lock;
    std::condition_variable changed;
    int changesBegun = 0;
    bool done = false;
    std::thread reader([&] {
        failures.guard([&] {
            for (int seen = 0;;) {
                {
                    std::unique_lock<std::mutex> held(lock);
                    changed.wait(held, [&] { return done || changesBegun > seen; });
                    if (changesBegun == seen)
                        return;
                    seen = changesBegun;
                }
                std::this_thread::sleep_for(readerDelay);
                figures.reader.time([&] { readerNode.getConfiguration(); });
            }
        });
    });
    int changesMade = 0;
    std::thread changer([&] {
        failures.guard([&] {
            for (; changesMade < changes; ++changesMade) {
                {
                    std::lock_guard<std::mutex> held(lock);
                    ++changesBegun;
                }
                changed.notify_all();
                figures.change.time(
                        [&] { stream.depth.setConfiguration(changesMade % 2 == 0 ? *switched : first); });
                std::this_thread::sleep_for(changePause);
            }
        });
        // The reader ends however the changes went.
        {
            std::lock_guard<std::mutex> held(lock);
            done = true;
        }
        changed.notify_all();
    });
    changer.join();
    reader.join();
    failures.rethrow();
    // The stream goes on after the last change.
    const bool streams = stream.samples.waitFor(stream.samples.count() + 5);
    figures.longestGapMs = stream.samples.longestMs();
    if (changesMade % 2 == 1)
        stream.depth.setConfiguration(first);
    if (!streams)
        return std::nullopt;
    return figures;
}

void report(benchmark::State& state, const char* name, const Durations& durations)
{
    state.counters[std::string(name) + " median ms"] = durations.median();
    state.counters[std::string(name) + " worst ms"] = durations.worst();
}

void writesWhileStreaming(benchmark::State& state, bool client)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::optional<Figures> figures;
        try {
            figures = measure(client);
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            return;
        }
        if (!figures) {
            state.SkipWithError("the stream did not run, or the depth node has one configuration only");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        report(state, "threshold", figures->threshold);
        report(state, "brightness", figures->brightness);
        report(state, "vertices", figures->vertices);
        report(state, "group", figures->group);
        report(state, "change", figures->change);
        report(state, "getConfiguration", figures->reader);
        state.counters["longest gap ms"] = figures->longestGapMs;
    }
}

// Standalone first: the server the client mode starts ends a second after its last client, and a
// standalone context after it would have to wait for that.
BENCHMARK_CAPTURE(writesWhileStreaming, standalone, false)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(writesWhileStreaming, client, true)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);

struct Session
{
    Session() { setenv("KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT", "1", 1); }
};

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Session>(argc, argv);
}

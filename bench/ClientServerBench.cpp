// What the server costs a depth sample: the kit camera's depth node streaming with the depth map on, to the
// process's own standalone context and to a context of the server that the library starts, both in every
// repetition (their order swapped from one repetition to the next, so that a change of the machine's load
// falls on both alike). Per sample, the time from the sample's time of arrival until the handler has read
// getDepthMap and getTimeOfArrival and touched the map's first and last elements, the median and the 99th
// percentile of those times, and the processor time per sample of every process of the sandbox, the
// server's included; then the difference and the ratio of the two medians of the repetition. Goal: client
// mode adds at most 300 µs per sample to the median (added_median_us; its median over repetitions with
// --benchmark_repetitions).
//
// Runs itself in the test sandbox with the kit's plug-ins; in both modes the kit's depth node makes its
// frames in the process that runs the camera (tests/kit/CameraKit.h).
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/EventHandler.h>

#include "e2e/DepthStream.h"
#include "foundation/threads/Clock.h"
#include "kit/CameraKit.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace Kestravion;

constexpr const char* framesPerSecond = "60";
// Samples measured per mode, after the first ones, which map the segments and build the tables.
constexpr int measuredSamples = 150;
constexpr int warmUpSamples = 10;

// Processor time of every process in the sandbox so far, in µs: user and system time of each, from /proc.
double processorTimeUs()
{
    static const double tickUs = 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const auto end = stat.rfind(") ");
        if (end == std::string::npos)
            continue;
        // After the name: state (field 3) ... utime (14) and stime (15).
        std::istringstream fields(stat.substr(end + 2));
        std::string field;
        for (int index = 3; index < 14 && fields >> field; ++index) {
        }
        double user = 0;
        double system = 0;
        fields >> user >> system;
        total += (user + system) * tickUs;
    }
    return total;
}

// One sample as the handler saw it, in µs of the monotonic clock: its time of arrival, the handler's
// start, the return of getDepthMap and of getTimeOfArrival, and the end once the map was touched.
struct Timeline
{
    long long arrival = 0;
    long long handler = 0;
    long long depthMap = 0;
    long long timeOfArrival = 0;
    long long touched = 0;
};

// The timelines the handler measured, handed to the benchmark's thread.
class Latencies
{
public:
    void push(const Timeline& us)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_waiting.push_back(us);
        }
        m_ready.notify_one();
    }

    // The next one; none when no sample came within the bound.
    std::optional<Timeline> pop()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_ready.wait_for(lock, std::chrono::seconds(10), [this] { return !m_waiting.empty(); }))
            return std::nullopt;
        const Timeline us = m_waiting.front();
        m_waiting.pop_front();
        return us;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Timeline> m_waiting;
};

// The handler: the sample's timeline, handed to the benchmark's thread.
class Measure
{
public:
    explicit Measure(Latencies* latencies)
        : m_latencies(latencies)
    {}

    void sample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        Timeline us;
        us.handler = Utils::Clock::nowUs();
        const Pointer<short> depth = data.sampleData.getDepthMap();
        us.depthMap = Utils::Clock::nowUs();
        us.arrival = static_cast<long long>(data.sampleData.getTimeOfArrival());
        us.timeOfArrival = Utils::Clock::nowUs();
        Test::touchEnds(depth);
        us.touched = Utils::Clock::nowUs();
        m_latencies->push(us);
    }

private:
    Latencies* m_latencies;
};

using MeasureHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, Measure>;

double percentile(std::vector<long long> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[index]);
}

// One mode's figures, in µs.
struct ModeFigures
{
    double median = 0;
    double p99 = 0;
    double toHandler = 0;
    double inDepthMap = 0;
    double inTimeOfArrival = 0;
    double processorPerSample = 0;
};

std::optional<ModeFigures> streamDepthSamples(bool client)
{
    Context context = client ? Context::create() : Context::createStandalone();
    Latencies latencies;
    Measure measure(&latencies);
    DepthNode node = Test::firstDepthNode(context);
    node.setEnableDepthMap(true);
    node.newSampleReceived2Event().connect(new MeasureHandler(&measure, &Measure::sample));
    context.registerNode(node);
    context.startNodes();
    std::thread loop([&] { context.run(); });

    bool failed = false;
    for (int index = 0; index < warmUpSamples && !failed; ++index)
        failed = !latencies.pop();
    std::vector<long long> measured;
    // Where the time goes: to the handler's start, in getDepthMap, in getTimeOfArrival.
    std::vector<long long> toHandler;
    std::vector<long long> inDepthMap;
    std::vector<long long> inTimeOfArrival;
    const double processorBefore = processorTimeUs();
    for (int index = 0; index < measuredSamples && !failed; ++index) {
        const std::optional<Timeline> us = latencies.pop();
        if (!us) {
            failed = true;
            break;
        }
        measured.push_back(us->touched - us->arrival);
        toHandler.push_back(us->handler - us->arrival);
        inDepthMap.push_back(us->depthMap - us->handler);
        inTimeOfArrival.push_back(us->timeOfArrival - us->depthMap);
    }
    const double processorUs = processorTimeUs() - processorBefore;

    context.quit();
    loop.join();
    context.stopNodes();
    context.unregisterNode(node);
    node.newSampleReceived2Event().disconnect(new MeasureHandler(&measure, &Measure::sample));
    if (failed || measured.empty())
        return std::nullopt;
    return ModeFigures{percentile(measured, 0.5),        percentile(measured, 0.99),
                       percentile(toHandler, 0.5),       percentile(inDepthMap, 0.5),
                       percentile(inTimeOfArrival, 0.5), processorUs / static_cast<double>(measured.size())};
}

int s_repetition = 0;

void standaloneAndClient(benchmark::State& state)
{
    for (auto _ : state) {
        const bool clientFirst = s_repetition++ % 2 == 1;
        std::optional<ModeFigures> figures[2];
        for (const bool client : {clientFirst, !clientFirst})
            figures[client] = streamDepthSamples(client);
        if (!figures[0] || !figures[1]) {
            state.SkipWithError("no depth sample within 10 s");
            return;
        }
        const ModeFigures& standalone = *figures[0];
        const ModeFigures& client = *figures[1];
        state.SetIterationTime(client.median / 1e6);
        state.counters["standalone_median_us"] = standalone.median;
        state.counters["standalone_p99_us"] = standalone.p99;
        state.counters["standalone_cpu_us/sample"] = standalone.processorPerSample;
        state.counters["median_us"] = client.median;
        state.counters["p99_us"] = client.p99;
        state.counters["median_to_handler_us"] = client.toHandler;
        state.counters["median_getDepthMap_us"] = client.inDepthMap;
        state.counters["median_getTimeOfArrival_us"] = client.inTimeOfArrival;
        state.counters["cpu_us/sample"] = client.processorPerSample;
        state.counters["added_median_us"] = client.median - standalone.median;
        if (standalone.median > 0)
            state.counters["median_ratio"] = client.median / standalone.median;
    }
}

BENCHMARK(standaloneAndClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The kit's depth node reads the rate in whichever process runs the camera; the server inherits it. A server
// the library started ends a second after its last client, so that the next standalone context can take the
// cameras.
struct FrameRate
{
    FrameRate()
    {
        setenv(Test::streamFramesPerSecondVariable, framesPerSecond, 1);
        setenv("KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT", "1", 1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<FrameRate>(argc, argv);
}

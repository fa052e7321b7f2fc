// The hand-off of a sample from its node to an event handler on the loop thread (event queue, dispatch,
// recording processor, synchronous raise, pending list) against a chain of three plain condition-variable
// hand-offs between threads; and the dropped counts of two contexts with idle handlers at 60 frames a second.
#include "core/ScriptedNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/context/NewSampleReceivedEventsGenerator.h"
#include "events/EventInstance.h"
#include "events/PendingEventQueue.h"
#include "foundation/counting/MakeCounted.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Clock = std::chrono::steady_clock;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Latencies of one run, reported as median and 99th percentile in microseconds, with the process's CPU time
// per sample (all threads, the waiting benchmark thread included).
class LatencyReport
{
public:
    void start()
    {
        m_latencies.clear();
        m_cpuStart = processCpuSeconds();
    }
    void add(Clock::duration latency) { m_latencies.push_back(latency); }
    void finish(benchmark::State& state)
    {
        const double cpu = processCpuSeconds() - m_cpuStart;
        if (m_latencies.empty())
            return;
        std::sort(m_latencies.begin(), m_latencies.end());
        auto microseconds = [](Clock::duration d) {
            return std::chrono::duration<double, std::micro>(d).count();
        };
        state.counters["median_us"] = microseconds(m_latencies[m_latencies.size() / 2]);
        state.counters["p99_us"] = microseconds(m_latencies[m_latencies.size() * 99 / 100]);
        state.counters["cpu_us_per_sample"] = cpu * 1e6 / static_cast<double>(m_latencies.size());
    }

private:
    std::vector<Clock::duration> m_latencies;
    double m_cpuStart = 0;
};

// One sample event on the pending list; its handler's first line notes the time since the frame arrived.
class StampingInstance : public KVR::EventInstanceBase
{
public:
    StampingInstance(Clock::time_point arrival, std::function<void(Clock::duration)> handler)
        : EventInstanceBase(true)
        , m_arrival(arrival)
        , m_handler(std::move(handler))
    {}

protected:
    void fire() override { m_handler(Clock::now() - m_arrival); }

private:
    Clock::time_point m_arrival;
    std::function<void(Clock::duration)> m_handler;
};

// The test node whose delivery raises one synchronous event per new frame to the loop thread.
class RaisingNode : public ScriptedNodeServer
{
public:
    static constexpr int slots = 1024;

    void arrive(int frame) { m_arrival[frame % slots] = Clock::now(); }

    void deliver(Core::ContextServer* context) override
    {
        int frame = -1;
        if (auto* buffer = dynamic_cast<RecordedDataBuffer*>(lockDataBuffer(context)))
            frame = buffer->frameCounter;
        unlockDataBuffers();
        int& last = context == m_firstContext ? m_lastFirst : m_lastSecond;
        if (frame < 0 || frame == last)
            return;
        last = frame;
        KVR::PendingEventQueue& queue = KVR::PendingEventQueue::instance();
        Utils::SmartPtr<KVR::EventInstanceBase> instance =
                Utils::makeCounted<StampingInstance>(m_arrival[frame % slots], handler);
        if (queue.push(instance))
            KVR::EventInstanceBase::waitAndDestroy(std::move(instance), queue);
    }

    void setFirstContext(Core::ContextServer* context) { m_firstContext = context; }

    std::function<void(Clock::duration)> handler;

private:
    std::array<Clock::time_point, slots> m_arrival{};
    Core::ContextServer* m_firstContext = nullptr;
    int m_lastFirst = -1;  // the first context's generator thread only
    int m_lastSecond = -1; // the second's
};

// The process's loop thread: runs every pending event until stopped.
class LoopThread
{
public:
    LoopThread()
        : m_thread([] {
            KVR::PendingEventQueue& queue = KVR::PendingEventQueue::instance();
            while (Utils::SmartPtr<KVR::EventInstanceBase> instance = queue.pop())
                instance->execute();
        })
    {}
    ~LoopThread()
    {
        KVR::PendingEventQueue::instance().pushQuit();
        m_thread.join();
    }

private:
    std::thread m_thread;
};

// Waits until the handler has seen a given number of samples.
class HandledCount
{
public:
    void add()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_condition.notify_one();
    }
    void waitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_count = 0;
};

void BM_SampleRoadHandOff(benchmark::State& state)
{
    SharedMemoryScope sharedMemory;
    LatencyReport report;
    HandledCount handled;
    Core::ContextServer context;
    Utils::SmartPtr<RaisingNode> node(new RaisingNode);
    node->handler = [&](Clock::duration latency) {
        report.add(latency);
        handled.add();
    };
    node->setFirstContext(&context);
    context.registerNode(node.get());
    node->setStreaming(&context, true);
    LoopThread loop;
    Core::NewSampleReceivedEventsGenerator generator(&context);
    generator.start();

    report.start();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        node->arrive(frame);
        while (!node->offer(frame))
            std::this_thread::yield();
        handled.waitFor(frame);
    }
    report.finish(state);
    generator.stop();
}
BENCHMARK(BM_SampleRoadHandOff)->UseRealTime();

// One hop: a slot with its own lock and condition, as a plain hand-off between two threads.
struct Hop
{
    std::mutex mutex;
    std::condition_variable condition;
    bool full = false;
    bool quit = false;
    Clock::time_point stamp;

    void put(Clock::time_point value, bool stop = false)
    {
        {
            std::lock_guard lock(mutex);
            stamp = value;
            full = true;
            quit = stop;
        }
        condition.notify_one();
    }
    // False at the quit marker.
    bool take(Clock::time_point& value)
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return full; });
        full = false;
        value = stamp;
        return !quit;
    }
};

void BM_ThreeConditionVariableHops(benchmark::State& state)
{
    LatencyReport report;
    HandledCount handled;
    std::array<Hop, 3> hops;
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < hops.size(); ++index) {
        threads.emplace_back([&, index] {
            Clock::time_point stamp;
            while (hops[index].take(stamp)) {
                if (index + 1 < hops.size()) {
                    hops[index + 1].put(stamp);
                } else {
                    report.add(Clock::now() - stamp);
                    handled.add();
                }
            }
            if (index + 1 < hops.size())
                hops[index + 1].put(stamp, true);
        });
    }

    report.start();
    int sent = 0;
    for (auto _ : state) {
        hops[0].put(Clock::now());
        handled.waitFor(++sent);
    }
    report.finish(state);
    hops[0].put(Clock::now(), true);
    for (std::thread& thread : threads)
        thread.join();
}
BENCHMARK(BM_ThreeConditionVariableHops)->UseRealTime();

// Two contexts on one node at 60 frames a second for one second, handlers doing nothing: how many frames
// each context missed.
void BM_TwoContextsAt60Fps(benchmark::State& state)
{
    SharedMemoryScope sharedMemory;
    Core::ContextServer first;
    Core::ContextServer second;
    Utils::SmartPtr<RaisingNode> node(new RaisingNode);
    node->handler = [](Clock::duration) {};
    node->setFirstContext(&first);
    for (Core::ContextServer* context : {&first, &second}) {
        context->registerNode(node.get());
        node->setStreaming(context, true);
    }
    LoopThread loop;
    Core::NewSampleReceivedEventsGenerator firstGenerator(&first);
    Core::NewSampleReceivedEventsGenerator secondGenerator(&second);
    firstGenerator.start();
    secondGenerator.start();

    constexpr int frames = 60;
    const auto period = std::chrono::microseconds(16'667);
    int frame = 0;
    for (auto _ : state) {
        auto next = Clock::now();
        for (int index = 0; index < frames; ++index) {
            ++frame;
            node->arrive(frame);
            node->offer(frame);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    firstGenerator.stop();
    secondGenerator.stop();
    int cumulative = 0;
    int last = 0;
    node->getDroppedSampleCounts(&first, &cumulative, &last);
    state.counters["dropped_first"] = cumulative;
    node->getDroppedSampleCounts(&second, &cumulative, &last);
    state.counters["dropped_second"] = cumulative;
}
BENCHMARK(BM_TwoContextsAt60Fps)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Kestravion::Test

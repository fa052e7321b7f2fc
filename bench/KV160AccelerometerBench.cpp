// The KV160 revision 2006's accelerometer rate on the node's "AVDeviceProxyThread": three extension-unit
// reads (one axis each) every 16.7 ms, as its periodic operations ask with register 68 = 1, beside the same
// frame reads without them. Per read of an unpaced OVVGA frame through the node's proxy: the time (the delay
// the accelerometer adds is the difference of the two runs), and the proxy thread's share of the run's wall
// time (proxyThreadShare). In the sandbox under the camera rig with the emulated KV160 and the family's test
// rows.
#include "device-io/VideoDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"
#include "support/SandboxedBenchmark.h"
#include "support/UnpacedEmulation.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Bench {
namespace {

namespace Rows = Test::TestRows::KV1xxDepth;

constexpr int frameBytes = 636 * 480 * 4;
constexpr auto accelerometerPeriod = std::chrono::microseconds(16'666);

// The node with its proxy in reach, to read frames as the "Streamer" thread does.
class ReadableNode : public ::Kestravion::Plugin::KV160DepthImpl
{
public:
    using ::Kestravion::Plugin::KV1xxDepthNode::proxy;
};

// The process's threads by id.
std::set<std::string> threads()
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename());
    return ids;
}

// Nanoseconds the threads have run on a processor (/proc's schedstat).
long long runTime(const std::set<std::string>& ids)
{
    long long total = 0;
    for (const std::string& id : ids) {
        long long nanoseconds = 0;
        std::ifstream("/proc/self/task/" + id + "/schedstat") >> nanoseconds;
        total += nanoseconds;
    }
    return total;
}

// Calls the accelerometer operations every period on a thread of its own, as the node server's streamer
// does once they are due, until destroyed.
class AccelerometerPoll
{
public:
    AccelerometerPoll(ReadableNode& node, std::vector<Core::AccelerometerPeriodicOperation*> operations)
        : m_thread([this, &node, operations] {
            auto next = std::chrono::steady_clock::now();
            while (!m_done) {
                for (Core::AccelerometerPeriodicOperation* operation : operations)
                    node.readAccelerometer(operation);
                next += accelerometerPeriod;
                std::this_thread::sleep_until(next);
            }
        })
    {}
    ~AccelerometerPoll()
    {
        m_done = true;
        m_thread.join();
    }
    AccelerometerPoll(const AccelerometerPoll&) = delete;
    AccelerometerPoll& operator=(const AccelerometerPoll&) = delete;

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Arg 0: frame reads alone; 1: with the accelerometer reads.
void frameReadOnTheProxyThread(benchmark::State& state)
{
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event(nullptr);
    const HardwareIDs ids{Rows::vendor, Rows::kv160Product, Rows::kv160DigitalRevision, 0};
    if (!store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING)) {
        state.SkipWithError("no KV160 test row");
        return;
    }
    event.devicePath = "/dev/video0";
    event.hardwareIds = ids;
    const auto node = Utils::makeCounted<ReadableNode>();
    Core::DepthNodeInterface::PeriodicOperationList operations;
    std::vector<Core::AccelerometerPeriodicOperation*> accelerometer;
    // The node's proxy starts the process's "AVDeviceProxyThread" (the kernel's thread names stop short of
    // it): the one thread its initialize adds.
    const std::set<std::string> before = threads();
    std::set<std::string> proxyThread;
    try {
        node->initialize(&event, &store, &data);
        for (const std::string& id : threads()) {
            if (!before.count(id))
                proxyThread.insert(id);
        }
        node->configurePeriodicOperations(operations);
        node->startStreaming(node->getDefaultConfiguration());
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        node->dispose();
        return;
    }
    for (const auto& operation : operations) {
        if (auto* axis = dynamic_cast<Core::AccelerometerPeriodicOperation*>(operation.get()))
            accelerometer.push_back(axis);
    }
    std::unique_ptr<AccelerometerPoll> poll;
    if (state.range(0) == 1)
        poll = std::make_unique<AccelerometerPoll>(*node, accelerometer);

    std::vector<uint8_t> frame(frameBytes);
    const long long proxyStart = runTime(proxyThread);
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long long stamp = 0;
        int bytes = 0;
        if (node->proxy().readBuffer(frame.data(), frameBytes, &stamp, &bytes) != 1 || bytes != frameBytes) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::ClobberMemory();
    }
    const double wall =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wallStart).count();
    const long long proxyEnd = runTime(proxyThread);
    poll.reset();
    node->stopStreaming(0);
    node->dispose();
    state.counters["proxyThreadShare"] =
            proxyThread.size() == 1 && wall > 0 ? static_cast<double>(proxyEnd - proxyStart) / wall : -1.0;
    state.counters["accelerometerOperations"] = static_cast<double>(accelerometer.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * frameBytes);
    state.SetLabel(state.range(0) == 1 ? "with the accelerometer" : "frames alone");
}
BENCHMARK(frameReadOnTheProxyThread)->Arg(0)->Arg(1)->UseRealTime();

} // namespace
} // namespace Kestravion::Bench

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Kestravion::Bench::UnpacedEmulation>(argc, argv);
}

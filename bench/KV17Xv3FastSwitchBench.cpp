// The KV17Xv3 depth node's fast configuration switch against a stop and start with the same change, on the
// emulated camera: the extension-unit frames and the wall time of each, and their ratios.
#include "emulation/ControlArea.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/descriptor-store/plugins/test-rows/kv17xv3-depth.h"
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"
#include "support/SandboxedBenchmark.h"
#include "support/UnpacedEmulation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Kestravion;
namespace Rows = Test::TestRows::KV17Xv3Depth;
using ConfigurationPtr = Core::DepthNodeInterface::ConfigurationPtr;

// The node on the emulated camera's video node, streaming the first of two 30 fps configurations that differ
// in five registers.
class StreamingNode
{
public:
    StreamingNode()
    {
        if (!m_store.selectNodeDescriptor({Rows::vendor, Rows::product, Rows::fullRevision, 0},
                                          Core::PROFILE_STREAMING))
            throw Plugin::InitializationPluginException("no KV17Xv3 test row");
        m_event.devicePath = "/dev/video0";
        m_event.hardwareIds = {Rows::vendor, Rows::product, Rows::fullRevision, 0};
        m_node = Utils::makeCounted<Plugin::KV17Xv3DepthImpl>();
        m_node->initialize(&m_event, &m_store, &m_data);
        m_configurations = m_node->getConfigurations();
        m_store.selectNodeSpecificSettings(m_configurations[0]);
        m_node->startStreaming(m_configurations[0]);
    }
    ~StreamingNode()
    {
        m_node->stopStreaming(0);
        m_node->dispose();
    }

    // Alternates between the two configurations, in place.
    void switchInPlace()
    {
        if (!m_node->tryFastConfigurationSwitch(current(), next()))
            throw Plugin::StreamingPluginException("the fast switch was refused");
        m_onSecond = !m_onSecond;
    }
    // The same change with a stop and a start.
    void restart()
    {
        m_node->stopStreaming(0);
        m_store.selectNodeSpecificSettings(next());
        m_node->startStreaming(next());
        m_onSecond = !m_onSecond;
    }

private:
    const ConfigurationPtr& current() const { return m_configurations[m_onSecond ? 1 : 0]; }
    const ConfigurationPtr& next() const { return m_configurations[m_onSecond ? 0 : 1]; }

    Core::DescriptorStore m_store;
    DepthProcessorData m_data;
    Core::NodeEvent m_event{nullptr};
    Utils::SmartPtr<Plugin::KV17Xv3DepthImpl> m_node;
    std::vector<ConfigurationPtr> m_configurations;
    bool m_onSecond = false;
};

// Each iteration runs one switch of each kind; the counters are per switch.
void fastSwitchAgainstRestart(benchmark::State& state)
{
    const std::unique_ptr<Emulation::ControlArea> control = Emulation::ControlArea::fromEnvironment();
    if (!control) {
        state.SkipWithError("no emulated camera");
        return;
    }
    std::unique_ptr<StreamingNode> node;
    try {
        node = std::make_unique<StreamingNode>();
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    double fastMicroseconds = 0;
    double restartMicroseconds = 0;
    double fastFrames = 0;
    double restartFrames = 0;
    try {
        for (auto _ : state) {
            const uint32_t framesBefore = control->extensionUnitTransfers(0);
            const long long began = Utils::Clock::nowUs();
            node->switchInPlace();
            const long long switched = Utils::Clock::nowUs();
            const uint32_t framesSwitched = control->extensionUnitTransfers(0);
            node->restart();
            const long long restarted = Utils::Clock::nowUs();
            fastMicroseconds += static_cast<double>(switched - began);
            restartMicroseconds += static_cast<double>(restarted - switched);
            fastFrames += framesSwitched - framesBefore;
            restartFrames += control->extensionUnitTransfers(0) - framesSwitched;
        }
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["fast_us"] = benchmark::Counter(fastMicroseconds, average);
    state.counters["restart_us"] = benchmark::Counter(restartMicroseconds, average);
    state.counters["fast_xu_frames"] = benchmark::Counter(fastFrames, average);
    state.counters["restart_xu_frames"] = benchmark::Counter(restartFrames, average);
    state.counters["time_ratio"] = fastMicroseconds > 0 ? restartMicroseconds / fastMicroseconds : 0;
    state.counters["frame_ratio"] = fastFrames > 0 ? restartFrames / fastFrames : 0;
}
BENCHMARK(fastSwitchAgainstRestart)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Kestravion::Bench::UnpacedEmulation>(argc, argv);
}

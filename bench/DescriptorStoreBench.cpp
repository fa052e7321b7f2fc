// The descriptor store plug-in's getNodeDescriptors and getDeviceDescriptors, per descriptor, against
// copy-constructing the same descriptors (what the host does with each one it selects), and the node list's
// time projected to the 124 node descriptors of the complete tables. Runs itself in the test sandbox
// with the plug-in alone, loaded by the plug-in manager as an installation loads it.
#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugins/descriptor-store/DescriptorStore.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

using namespace Kestravion;
using NodeList = std::vector<Utils::SmartPtr<Core::NodeDescriptor>>;
using DeviceList = std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>;

constexpr double completeNodeCount = 124;

// The plug-in object, made once for the whole run.
class Session
{
public:
    Session()
        : m_store(Plugin::descriptorStoreGUID)
    {
        s_store = m_store.get();
    }
    ~Session() { s_store = nullptr; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Core::DescriptorStoreInterface* store() { return s_store; }

private:
    static inline Core::DescriptorStoreInterface* s_store = nullptr;
    Core::PluginImplPtr<Core::DescriptorStoreInterface> m_store;
};

// Seconds per unit of count (count times the iterations): the time per descriptor, or with a fraction, the
// time for that many more.
benchmark::Counter timePer(double count)
{
    return benchmark::Counter(count,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

Utils::SmartPtr<Core::NodeDescriptor> copyOf(const Core::NodeDescriptor& descriptor)
{
    switch (descriptor.type) {
    case Core::NodeDescriptor::TYPE_DEPTH:
        return Utils::makeCounted<Core::DepthNodeDescriptor>(
                static_cast<const Core::DepthNodeDescriptor&>(descriptor));
    case Core::NodeDescriptor::TYPE_COLOR:
        return Utils::makeCounted<Core::ColorNodeDescriptor>(
                static_cast<const Core::ColorNodeDescriptor&>(descriptor));
    case Core::NodeDescriptor::TYPE_AUDIO:
        return Utils::makeCounted<Core::AudioNodeDescriptor>(
                static_cast<const Core::AudioNodeDescriptor&>(descriptor));
    default:
        return Utils::makeCounted<Core::UnsupportedNodeDescriptor>(
                static_cast<const Core::UnsupportedNodeDescriptor&>(descriptor));
    }
}

// The plug-in object, or null with the benchmark skipped when the sandbox holds none.
Core::DescriptorStoreInterface* storeOrSkip(benchmark::State& state)
{
    Core::DescriptorStoreInterface* store = Session::store();
    if (!store)
        state.SkipWithError("the sandbox holds no descriptor store plug-in");
    return store;
}

// Both lists built and released again.
void BM_GetDescriptors(benchmark::State& state)
{
    Core::DescriptorStoreInterface* store = storeOrSkip(state);
    if (!store)
        return;
    std::size_t nodes = 0;
    std::size_t devices = 0;
    for (auto _ : state) {
        NodeList nodeList;
        DeviceList deviceList;
        store->getNodeDescriptors(nodeList);
        store->getDeviceDescriptors(deviceList);
        nodes = nodeList.size();
        devices = deviceList.size();
        benchmark::DoNotOptimize(nodeList.data());
    }
    state.counters["per_descriptor"] = timePer(static_cast<double>(nodes + devices));
}
BENCHMARK(BM_GetDescriptors);

// The node list alone, built and released again: the device table is already whole, so only this part
// grows as the tables land.
void BM_GetNodeDescriptors(benchmark::State& state)
{
    Core::DescriptorStoreInterface* store = storeOrSkip(state);
    if (!store)
        return;
    std::size_t nodes = 0;
    for (auto _ : state) {
        NodeList nodeList;
        store->getNodeDescriptors(nodeList);
        nodes = nodeList.size();
        benchmark::DoNotOptimize(nodeList.data());
    }
    state.counters["per_descriptor"] = timePer(static_cast<double>(nodes));
    // The node descriptors of the tables that have landed stand for the 124, descriptor for descriptor.
    state.counters["projected_124_nodes"] = timePer(static_cast<double>(nodes) / completeNodeCount);
    state.counters["node_descriptors"] = static_cast<double>(nodes);
}
BENCHMARK(BM_GetNodeDescriptors);

// The same descriptors copy-constructed by their classes and released again.
void BM_CopyDescriptors(benchmark::State& state)
{
    Core::DescriptorStoreInterface* store = storeOrSkip(state);
    if (!store)
        return;
    NodeList nodes;
    DeviceList devices;
    store->getNodeDescriptors(nodes);
    store->getDeviceDescriptors(devices);
    for (auto _ : state) {
        NodeList nodeCopies;
        DeviceList deviceCopies;
        nodeCopies.reserve(nodes.size());
        deviceCopies.reserve(devices.size());
        for (const auto& descriptor : nodes)
            nodeCopies.push_back(copyOf(*descriptor));
        for (const auto& descriptor : devices)
            deviceCopies.push_back(Utils::makeCounted<Core::DeviceDescriptor>(*descriptor));
        benchmark::DoNotOptimize(nodeCopies.data());
    }
    state.counters["per_descriptor"] = timePer(static_cast<double>(nodes.size() + devices.size()));
}
BENCHMARK(BM_CopyDescriptors);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Session>(argc, argv);
}

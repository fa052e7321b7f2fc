// Descriptor lookups over tables the size of the shipped camera database (124 node and 38 device
// descriptors). Built twice: as the descriptor-store plug-in that makes those tables
// (KESTRAVION_DESCRIPTOR_LOOKUP_BENCH_STORE) and as the benchmark program, which runs itself in the test
// sandbox so that the plug-in manager finds that plug-in alone, loaded as a real installation loads it.
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <cstdint>
#include <vector>

namespace {

using namespace Kestravion;

// Times descriptor lookups against a synthetic table whose entries and queries come from the same
// constants and index formula. In the plug-in build, a store turns each index into a colour, a
// depth and an audio descriptor, then appends the placeholders and, on a separate call, the device
// descriptors. In the program build, the queries are derived from the last index of each table, so
// they hit entries near its end. The two builds share nothing but these compile-time values, so
// after a change to them both must be rebuilt. The node selection benchmarks check the outcome of
// one untimed selection first, which catches tables that don't fit the queries.
constexpr GUID storeGUID = parseGUID("7e570020-0000-4000-8000-000000000008");
// Written with deviceGUID into every node descriptor as plain data. The store is exported under
// storeGUID alone, and the benchmarks select descriptors without creating a node from them.
constexpr GUID nodeGUID = parseGUID("7e570020-0000-4000-8000-000000000001");
constexpr GUID deviceGUID = parseGUID("7e570020-0000-4000-8000-000000000005");

constexpr uint32_t vendor = 0x6D1A;
constexpr uint32_t firstProduct = 0x0A20;
constexpr uint32_t productCount = 5;
// Each camera revision has a depth (interface 0), a colour (1) and an audio (2) descriptor; every product
// but the last has a placeholder. The products are interleaved, so that a search for one walks the table.
constexpr uint32_t cameraRevisionCount = 40;
// Leaves out product 0x0A24, which is also the product of the last camera index, so queries built
// from lastCamera have no placeholder to fall back on.
constexpr uint32_t placeholderCount = productCount - 1;
// Devices use the first 38 camera indices, so products 0x0A23 and 0x0A24 have no device descriptor
// for revision 2070, although they have node descriptors for it.
constexpr uint32_t deviceCount = 38;

struct CameraRevision
{
    uint32_t product;
    uint32_t revision;
};

// Maps an index to a product and revision: the product changes with each index and the revision
// rises by 10 after every 5. Index 0 gives 0x0A20 at 2000, index 7 gives 0x0A22 at 2010 and index
// 39 gives 0x0A24 at 2070. With 40 indices all revisions stay below 2100; from index 50 on they
// would enter the range that placeholderNode needs to be empty.
constexpr CameraRevision cameraRevision(uint32_t index)
{
    return {firstProduct + index % productCount, 2000 + 10 * (index / productCount)};
}

} // namespace

#ifdef KESTRAVION_DESCRIPTOR_LOOKUP_BENCH_STORE

namespace {

using Core::NodeDescriptor;

const ImplementationID implementation{parseGUID("7e570020-0000-4000-8000-000000000007"), "KV7E57"};

// The fields the node descriptors of one function of one camera revision share.
NodeDescriptor::Fields nodeFields(uint32_t product, uint32_t revision, uint32_t interface)
{
    return {.vendorId = vendor,
            .productId = product,
            .revision = revision,
            .interface = interface,
            .maxParentLevel = 1,
            .model = 2,
            .implementationID = implementation,
            .nodeImplGUID = nodeGUID,
            .avDeviceImplGUID = deviceGUID,
            .backwardCompatible = true,
            .revisionGranularity = 100};
}

// The contents of a shipped depth descriptor: 16 pre-common commands, 8 configurations of 7 commands, 5
// post-common commands and 1 stop command, a ROM element map, intrinsics and sensor names.
Utils::SmartPtr<NodeDescriptor> depthDescriptor(const Core::Plugin& plugin, CameraRevision camera)
{
    using Core::DepthNodeDescriptor;
    auto descriptor = plugin.makeCounted<DepthNodeDescriptor>(DepthNodeDescriptor::Fields{
            .node = nodeFields(camera.product, camera.revision, 0),
            .depthCapabilities = 0x16,
            .depthFlags = 0xC8,
            .romElements = DepthNodeDescriptor::ROMElementMap{{4, {528, 255}},
                                                              {3, {3440, 255}},
                                                              {2, {3840, 160}},
                                                              {0, {4094, 2}}},
            .extrinsics = ExtrinsicParametersInternal{},
            .confidenceThresholdRange = {0, 32767, 1, 50},
            .sensorNames = DepthNodeDescriptor::SensorNameMap{{10, "Temperature Sensor A"},
                                                              {11, "Temperature Sensor B"},
                                                              {12, "Temperature Sensor C"},
                                                              {13, "Temperature Sensor D"}},
            .driftCompensation = DriftCompensation{12, 0.0068F}});
    // Makes count new commands on each call, numbered upwards from base: commands(5, 200) passes
    // 200 to 204 with the values 0 to 4. No two lists share a command object, so one depth
    // descriptor owns 16 + 8 * 7 + 5 + 1 = 78 of them.
    const auto commands = [&plugin](unsigned int count, unsigned int base) {
        DepthNodeDescriptor::CommandList list;
        for (unsigned int i = 0; i < count; ++i)
            list.push_back(plugin.makeCounted<IO::UVCCommandRequest>(IO::UVC_PREFIX_CONTROLLER_REGISTER,
                                                                     base + i, i));
        return list;
    };
    descriptor->depthIntrinsics.emplace(
            {CameraIntrinsics{FRAME_FORMAT_QVGA, {320, 240, 333, 333, 160, 120}}});
    descriptor->colorIntrinsics.emplace({CameraIntrinsics{FRAME_FORMAT_VGA, {640, 480, 780, 771, 320, 240}}});
    descriptor->overheatingThresholds.emplace({OverheatingThreshold{12, 52.0F, 55.0F, 65.0F}});
    descriptor->preCommonSettings = commands(16, 0);
    // The list has to exist before the loop below can append to it through the arrow; the same
    // goes for defaultConfigurations further down.
    descriptor->configurations.emplace();
    // Four frame rates times two modes give the 8 configurations, with the mode changing fastest.
    // The order matters because the defaults below pick an entry by position.
    for (const int framerate : {25, 30, 50, 60}) {
        for (const auto mode : {DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                                DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE}) {
            Utils::SmartPtr<DepthBaseConfiguration> configuration =
                    plugin.makeCounted<DepthConfiguration>(FRAME_FORMAT_QVGA, framerate, mode, true,
                                                           Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0);
            configuration->setCommands(commands(7, 100));
            descriptor->configurations->push_back(configuration);
        }
    }
    descriptor->postCommonSettings = commands(5, 200);
    descriptor->stopCommonSettings = commands(1, 300);
    descriptor->defaultConfigurations.emplace();
    // All three profiles point to the same configuration object, entry 1 of the list, which is 25
    // frames per second in long range mode. Reordering the loops above changes this default.
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING})
        descriptor->defaultConfigurations->push_back({profile, descriptor->configurations->at(1)});
    return descriptor;
}

// Unlike the depth descriptor, each profile gets a default configuration object of its own. With
// the four listed ones, that makes 7 configurations per colour descriptor.
Utils::SmartPtr<NodeDescriptor> colorDescriptor(const Core::Plugin& plugin, CameraRevision camera)
{
    auto descriptor = plugin.makeCounted<Core::ColorNodeDescriptor>(Core::ColorNodeDescriptor::Fields{
            .node = nodeFields(camera.product, camera.revision, 1),
            .colorFlags = 6,
            .cameraControlsFlags = 0xFFF,
            .defaultCameraControls = CameraControls{0, 16, 10, 0, 150, 2, 6500, 10, 512, 2, true, false, 0}});
    // The defaults use the 60 Hz power line setting and the listed configurations below use 50 Hz,
    // so no default equals a listed entry.
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING})
        descriptor->defaultConfigurations.push_back(
                {profile, plugin.makeCounted<ColorConfiguration>(
                                  FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2)});
    for (const int framerate : {25, 30})
        for (const auto compression : {COMPRESSION_TYPE_YUY2, COMPRESSION_TYPE_MJPEG})
            descriptor->configurations.push_back(plugin.makeCounted<ColorConfiguration>(
                    FRAME_FORMAT_VGA, framerate, POWER_LINE_FREQUENCY_50HZ, compression));
    return descriptor;
}

// Holds 5 configuration objects: one default at 44100 for each of the three profiles, and one
// listed for each of the two sample rates.
Utils::SmartPtr<NodeDescriptor> audioDescriptor(const Core::Plugin& plugin, CameraRevision camera)
{
    auto descriptor =
            plugin.makeCounted<Core::AudioNodeDescriptor>(nodeFields(camera.product, camera.revision, 2));
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING})
        descriptor->defaultConfigurations.push_back(
                {profile, plugin.makeCounted<AudioConfiguration>(2, 16, 44100)});
    for (const int sampleRate : {44100, 48000})
        descriptor->configurations.push_back(plugin.makeCounted<AudioConfiguration>(2, 16, sampleRate));
    return descriptor;
}

// Keeps no table of its own: each call builds new descriptors and appends them to the caller's
// list without clearing it. The store passes itself to the builder functions as the plug-in whose
// makeCounted creates the objects.
class BenchDescriptorStore : public Core::DescriptorStoreInterface
{
public:
    BenchDescriptorStore()
        : DescriptorStoreInterface(storeGUID)
    {}

    void getNodeDescriptors(std::vector<Utils::SmartPtr<NodeDescriptor>>& descriptors) override
    {
        // Appends 40 * 3 = 120 descriptors, and the placeholders after them bring the total to
        // 124. Counting from 0, the depth descriptor of the last camera is at position 39 * 3 + 1
        // = 118, which is the one exactNode looks for.
        for (uint32_t i = 0; i < cameraRevisionCount; ++i) {
            const CameraRevision camera = cameraRevision(i);
            descriptors.push_back(colorDescriptor(*this, camera));
            descriptors.push_back(depthDescriptor(*this, camera));
            descriptors.push_back(audioDescriptor(*this, camera));
        }
        for (uint32_t product = firstProduct; product < firstProduct + placeholderCount; ++product) {
            // Starts from the common fields with revision 0 and interface 0, then turns off the
            // backward compatibility that nodeFields sets, so the entry isn't offered as an
            // earlier revision of a real camera.
            NodeDescriptor::Fields placeholder = nodeFields(product, 0, 0);
            placeholder.backwardCompatible = false;
            descriptors.push_back(makeCounted<Core::UnsupportedNodeDescriptor>(placeholder));
        }
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors) override
    {
        for (uint32_t i = 0; i < deviceCount; ++i) {
            const CameraRevision camera = cameraRevision(i);
            descriptors.push_back(makeCounted<Core::DeviceDescriptor>(
                    Core::DeviceDescriptor::Fields{.hardwareIDs = {vendor, camera.product, camera.revision},
                                                   .deviceFlags = 1,
                                                   .deviceCapabilities = 15,
                                                   .backwardCompatible = true,
                                                   .revisionGranularity = 100}));
        }
    }
};

} // namespace

// Must name the same GUID that the constructor hands to its base class.
KESTRAVION_PLUGIN(BenchDescriptorStore, storeGUID, Kestravion::IMPL_TYPE_DESCRIPTOR_STORE)

#else

#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Index 39, which is product 0x0A24 at revision 2070. Adding 5 for the backward compatible query
// gives 2075, which is no multiple of 10 and so can't match an entry exactly.
constexpr CameraRevision lastCamera = cameraRevision(cameraRevisionCount - 1);
// The depth descriptor near the end of the table.
constexpr HardwareIDs exactNode{vendor, lastCamera.product, lastCamera.revision, 0};
// Served by that descriptor as the highest earlier revision of its group.
constexpr HardwareIDs backwardCompatibleNode{vendor, lastCamera.product, lastCamera.revision + 5, 0};
// A revision group without descriptors: the placeholder of the product.
constexpr HardwareIDs placeholderNode{vendor, firstProduct + placeholderCount - 1, 2150, 0};
// The product lies outside 0x0A20 to 0x0A24, so neither a camera descriptor nor a placeholder
// carries it.
constexpr HardwareIDs unknownNode{vendor, 0x0BFF, 1, 0};
// Index 37, which is product 0x0A22 at revision 2070.
constexpr CameraRevision lastDevice = cameraRevision(deviceCount - 1);

// Runs one selection before the timed loop and compares its result with found, the outcome
// expected for these ids. On a mismatch the benchmark reports an error and returns without timing
// anything. That first call also keeps any one-time work of a new store out of the measurement.
void selectNode(benchmark::State& state, HardwareIDs ids, bool found)
{
    Core::DescriptorStore store;
    if (store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING) != found) {
        state.SkipWithError("the tables are not those of the benchmark's descriptor store");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
}

void BM_SelectNodeExact(benchmark::State& state)
{
    selectNode(state, exactNode, true);
}
BENCHMARK(BM_SelectNodeExact);

void BM_SelectNodeBackwardCompatible(benchmark::State& state)
{
    selectNode(state, backwardCompatibleNode, true);
}
BENCHMARK(BM_SelectNodeBackwardCompatible);

void BM_SelectNodePlaceholder(benchmark::State& state)
{
    // Asks for product 0x0A23, the last one with a placeholder, at revision 2150. Its own
    // descriptors end at 2070, so success here depends on the placeholder entry.
    selectNode(state, placeholderNode, true);
}
BENCHMARK(BM_SelectNodePlaceholder);

// Three passes over the node table and nothing to copy.
void BM_SelectNodeUnknown(benchmark::State& state)
{
    selectNode(state, unknownNode, false);
}
BENCHMARK(BM_SelectNodeUnknown);

// The search alone, without the copy a selection makes.
void BM_FindBackwardCompatibleNode(benchmark::State& state)
{
    const Core::DescriptorStore store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.findBackwardCompatibleDescriptor(backwardCompatibleNode));
}
BENCHMARK(BM_FindBackwardCompatibleNode);

void BM_SelectDevice(benchmark::State& state)
{
    Core::DescriptorStore store;
    // Asks for revision 2071, one above the last device entry, so no device descriptor has exactly
    // these ids.
    const Core::DeviceHardwareIDs ids{vendor, lastDevice.product, lastDevice.revision + 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(store.selectDeviceDescriptor(ids));
}
BENCHMARK(BM_SelectDevice);

} // namespace

int main(int argc, char** argv)
{
    // Keeps the tables loaded for the whole run.
    return Kestravion::Bench::runSandboxedBenchmarks<Kestravion::Core::DescriptorStore>(argc, argv);
}

#endif

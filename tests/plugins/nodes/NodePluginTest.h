// What the node plug-in suites share: a node plug-in made by GUID, initialised on a descriptor store whose
// colour or audio descriptor names the scripted back end, and the scripts they give it.
#pragma once

#include "device-io/DeviceProxyTestSupport.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

inline constexpr GUID kv170v2ColorGUID = findImplTypeRegistryEntry("KV170V2COLOR_IMPL").guid;
inline constexpr GUID genericColorGUID = findImplTypeRegistryEntry("GENERICCOLOR_IMPL").guid;
inline constexpr GUID kv170v2AudioGUID = findImplTypeRegistryEntry("KV170V2AUDIO_IMPL").guid;
inline constexpr GUID genericAudioGUID = findImplTypeRegistryEntry("GENERICAUDIO_IMPL").guid;
// The back end that takes exposure steps; no plug-in of it exists here.
inline constexpr GUID stepBackendGUID = findImplTypeRegistryEntry("WMFVIDEO_IMPL").guid;

// Every control flag, gain included.
inline constexpr uint64_t allControlFlags = 0x1FFF;

// The descriptor's configurations: VGA YUY2 at 30 and QVGA MJPEG at 15, both at 50 Hz.
inline std::vector<ColorConfigurationValues> listedConfigurations()
{
    return {{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
            {FRAME_FORMAT_QVGA, 15, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG}};
}

inline Utils::SmartPtr<ColorConfiguration> makeConfiguration(const ColorConfigurationValues& values)
{
    return Utils::makeCounted<ColorConfiguration>(values.frameFormat, values.framerate,
                                                  values.powerLineFrequency, values.compressionType);
}

// A colour descriptor of a test row naming backend, with those control flags and listed configurations.
inline std::unique_ptr<Core::ColorNodeDescriptor> colorDescriptor(GUID node, GUID backend, uint64_t flags)
{
    auto descriptor = std::make_unique<Core::ColorNodeDescriptor>(
            Core::ColorNodeDescriptor::Fields{.node = {.vendorId = 0x7E57,
                                                       .productId = 0xC010,
                                                       .revision = 1,
                                                       .maxParentLevel = 2,
                                                       .nodeImplGUID = node,
                                                       .avDeviceImplGUID = backend,
                                                       .revisionGranularity = 100},
                                              .cameraControlsFlags = flags});
    for (const ColorConfigurationValues& values : listedConfigurations())
        descriptor->configurations.push_back(makeConfiguration(values));
    return descriptor;
}

// Node: Core::ColorNodeInterface or Core::AudioNodeInterface. The node is made and initialised by
// makeNode, which leaves the record empty; dispose runs at the end.
template <typename Node>
class NodePluginTest : public ProxyTest
{
protected:
    ~NodePluginTest() override
    {
        if (m_node)
            m_node->dispose();
    }

    // Makes the node of guid on a store holding descriptor, and initialises it.
    Node& makeNode(GUID guid, const Core::NodeDescriptor& descriptor)
    {
        m_store = std::make_unique<Core::DescriptorStore>();
        m_store->setNodeDescriptor(&descriptor);
        m_node = Core::PluginImplPtr<Node>(guid);
        EXPECT_TRUE(m_node);
        Core::NodeEvent event(nullptr);
        event.devicePath = "/dev/test-node";
        m_node->initialize(&event, m_store.get(), nullptr);
        // The record then holds what the node's own operations ask, not the proxy's set-up.
        BackendRecord::clear();
        return *m_node;
    }

    Node& node() { return *m_node; }
    Core::DescriptorStore& store() { return *m_store; }

private:
    std::unique_ptr<Core::DescriptorStore> m_store;
    Core::PluginImplPtr<Node> m_node;
};

// Scripts one operation of the video or audio back ends.
inline void scriptVideo(BackendOperation operation, OperationScript script)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, operation, std::move(script));
}

inline void scriptAudio(BackendOperation operation, OperationScript script)
{
    BackendScript::set(IMPL_TYPE_AUDIO_DEVICE, operation, std::move(script));
}

// A script whose first count calls follow first and every later call then.
inline OperationScript firstCallsThen(int count, const OperationScript& first, const OperationScript& then)
{
    OperationScript script = first;
    for (int call = 1; call < count; ++call)
        script.then(first);
    script.then(then);
    return script;
}

inline OperationScript reads(int status, std::size_t bytes = 0)
{
    OperationScript script;
    script.status = status;
    script.frame.assign(bytes, 0x5A);
    return script;
}

// The arguments of every call of the operation, in call order.
inline std::vector<std::string> argumentsOfEach(BackendOperation operation)
{
    std::vector<std::string> arguments;
    for (const BackendCall& call : BackendRecord::calls(operation))
        arguments.push_back(call.arguments);
    return arguments;
}

inline std::size_t callCount(BackendOperation operation)
{
    return BackendRecord::calls(operation).size();
}

} // namespace Kestravion::Test

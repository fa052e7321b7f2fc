// The operations the kit's three node plug-ins share, over the node interface each one implements, and the
// texts their calls are recorded with.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "kit/CameraKit.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestravion::Test {

// The configuration's name, "none" for an unset one.
template <typename Configuration>
std::string nameOf(const Utils::SmartPtr<Configuration>& configuration)
{
    return configuration ? configuration->getName() : "none";
}

// Interface: Core::DepthNodeInterface, ColorNodeInterface or AudioNodeInterface; Data: the processor data
// record its initialize takes. Every operation runs through m_ops (CameraKit.h says how); the defaults here
// are those CameraKit.h gives for every kind.
template <typename Interface, typename Data>
class KitNode : public Interface
{
public:
    using ConfigurationPtr = typename Interface::ConfigurationPtr;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, Data* data) override
    {
        m_ops.act(NodeOperation::Initialize,
                  "path " + (event ? event->devicePath : std::string()) + " store " +
                          (store ? "set" : "null"),
                  [&] { Interface::initialize(event, store, data); });
    }

    void dispose() override
    {
        m_ops.act(NodeOperation::Dispose, "", [this] { Interface::dispose(); });
    }

    void resetDevice() override
    {
        m_ops.act(NodeOperation::ResetDevice, "", [] {});
    }

    ConfigurationPtr getDefaultConfiguration() override
    {
        return m_ops.template answer<ConfigurationPtr>(NodeOperation::GetDefaultConfiguration, "", [this] {
            ConfigurationPtr configuration;
            if (const Core::DescriptorStore* store = Interface::getDescriptorStore())
                store->getDefaultConfiguration(configuration);
            return configuration;
        });
    }

protected:
    // beforeEachCall: see ScriptedNodeOperations.
    explicit KitNode(GUID guid, std::function<void()> beforeEachCall = {})
        : Interface(guid)
        , m_ops(Interface::getImplType(), std::move(beforeEachCall))
    {}

    // The GetConfigurations of the depth and colour nodes.
    std::vector<ConfigurationPtr> listedConfigurations()
    {
        return m_ops.template answer<std::vector<ConfigurationPtr>>(
                NodeOperation::GetConfigurations, "", [this] {
                    std::vector<ConfigurationPtr> configurations;
                    if (const Core::DescriptorStore* store = Interface::getDescriptorStore())
                        store->getConfigurations(&configurations);
                    return configurations;
                });
    }

    // The StopStreaming of every kind: streaming disabled on the device, which stays open with keepOpen.
    void stopOnDevice(const std::string& arguments, bool keepOpen)
    {
        m_ops.act(NodeOperation::StopStreaming, arguments, [&] { proxy().disableStreaming(keepOpen); });
    }

    // The node's device proxy; streaming on a node that was not initialised is the caller's fault.
    auto& proxy() const
    {
        auto* proxy = Interface::getAVDeviceProxy();
        if (!proxy)
            throw Kestravion::Plugin::InvalidOperationPluginException(
                    "the node has no device proxy: not initialised");
        return *proxy;
    }

    const ScriptedNodeOperations m_ops;
};

} // namespace Kestravion::Test

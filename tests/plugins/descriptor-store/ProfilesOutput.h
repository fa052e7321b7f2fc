// The node and device descriptors of the descriptor store plug-in, made by the plug-in that the plug-in
// manager loads in the test's sandbox, each node descriptor found by its builder's name.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/DescriptorStore.h"
#include "tools/descriptor-dump/DescriptorWriter.h"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravion::Test {

using NodeList = std::vector<Utils::SmartPtr<Core::NodeDescriptor>>;
using DeviceList = std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>;

class ProfilesOutput
{
public:
    // A new plug-in object, asked once for each list.
    ProfilesOutput()
        : m_store(Plugin::descriptorStoreGUID)
    {
        if (!m_store)
            throw std::runtime_error("the sandbox holds no descriptor store plug-in");
        m_store->getNodeDescriptors(m_nodes);
        m_store->getDeviceDescriptors(m_devices);
    }

    Core::DescriptorStoreInterface& store() const { return *m_store; }
    const NodeList& nodes() const { return m_nodes; }
    const DeviceList& devices() const { return m_devices; }

    // Where the builder's descriptor stands in a list the store appended: the store skips the call-order
    // positions that have no row.
    static std::size_t indexOf(std::string_view builder)
    {
        std::size_t index = 0;
        for (const Plugin::CallOrderEntry& entry : Plugin::callOrder()) {
            if (entry.builder == builder && entry.row)
                return index;
            index += entry.row ? 1 : 0;
        }
        throw std::invalid_argument("no call-order row for " + std::string(builder));
    }

    // The descriptor that builder made, as the class its kind has.
    template <typename Descriptor = Core::NodeDescriptor>
    Descriptor& node(std::string_view builder) const
    {
        auto* descriptor = dynamic_cast<Descriptor*>(m_nodes.at(indexOf(builder)).get());
        if (!descriptor)
            throw std::logic_error(std::string(builder) + " made a descriptor of another kind");
        return *descriptor;
    }

    // The descriptor's lines in the canonical form of the descriptor dump, written alone.
    static std::string text(const Core::NodeDescriptor& descriptor)
    {
        std::ostringstream out;
        Tools::DescriptorWriter().writeNode(out, "node", descriptor);
        return out.str();
    }

    // The record of the plug-in's library, which everything the plug-in builds holds.
    static Core::SharedLibrary* library()
    {
        const Core::PluginManager::Reference manager;
        return manager->getSharedLibrary(Plugin::descriptorStoreGUID);
    }

private:
    Core::PluginImplPtr<Core::DescriptorStoreInterface> m_store;
    NodeList m_nodes;
    DeviceList m_devices;
};

} // namespace Kestravion::Test

// A depth descriptor of the descriptor store selected by its exact ids, as a node plug-in holds it, with its
// configurations as the host hands them out (clones with cloned commands), for the tables' tests.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/HardwareIDs.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Core::TableTest {

class SelectedDepth
{
public:
    using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;
    using CommandList = DepthBaseConfiguration::CommandList;

    // Throws unless a depth descriptor of exactly that revision is selected.
    explicit SelectedDepth(const HardwareIDs& ids)
    {
        if (!m_store.selectNodeDescriptor(ids, PROFILE_STREAMING) ||
            m_store.getType() != NodeDescriptor::TYPE_DEPTH ||
            m_store.getNodeHardwareIDs().revision != ids.revision)
            throw std::runtime_error("no depth descriptor of revision " + std::to_string(ids.revision));
        // Some boards hold no configuration list, and the store's query refuses one that is absent.
        if (dynamic_cast<const DepthNodeDescriptor&>(*m_store.getNodeDescriptor()).configurations)
            m_store.getConfigurations(&m_configurations);
    }

    DescriptorStore& store() { return m_store; }
    const ConfigurationList& configurations() const { return m_configurations; }

    // The command list of the configuration with this section UID.
    const CommandList& commands(uint16_t sectionUID) const
    {
        for (const auto& configuration : m_configurations) {
            if (configuration->getSectionUID() == sectionUID)
                return configuration->getCommands();
        }
        throw std::runtime_error("no configuration " + std::to_string(sectionUID));
    }

    // The value the selected configuration (or the descriptor) gives the register; none when it gives none.
    std::optional<uint32_t> valueAt(uint32_t address) const
    {
        unsigned int value = 0;
        if (!m_store.getValue(address, value))
            return std::nullopt;
        return value;
    }

private:
    DescriptorStore m_store;
    ConfigurationList m_configurations;
};

} // namespace Kestravion::Core::TableTest

// The node items of the three streaming kinds: a node item with the configurations it offers and its own.
#pragma once

#include "app/NodeData.h"

#include <memory>
#include <vector>

// Configuration is the node kind's configuration record.
// Threads: as NodeData; the working thread replaces currentConfiguration through the session.
template <typename Configuration>
class ConfiguredNodeData : public NodeData
{
public:
    // Takes both; a null list becomes an empty one, a null current configuration stays null until one is
    // applied.
    ConfiguredNodeData(const Kestravion::Node& node, DeviceData* deviceData,
                       std::vector<Kestravion::PropertyBase> properties,
                       std::unique_ptr<std::vector<Configuration>> configurations,
                       std::unique_ptr<Configuration> currentConfiguration)
        : NodeData(node, deviceData, std::move(properties))
        , configurations(configurations ? std::move(configurations)
                                        : std::make_unique<std::vector<Configuration>>())
        , currentConfiguration(std::move(currentConfiguration))
    {}

    const std::unique_ptr<std::vector<Configuration>> configurations;
    std::unique_ptr<Configuration> currentConfiguration;

protected:
    ~ConfiguredNodeData() override = default;
};

// The node descriptor of an audio function: its configurations.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Core {

// The default audio configuration of one profile: an object of its own, not one of the listed ones.
struct DefaultAudioConfiguration
{
    Profile profile = PROFILE_DISCOVERY;
    Utils::SmartPtr<AudioConfiguration> configuration;
};

// Type 3. Both lists are held in the record and start empty. Copies share the configurations.
class AudioNodeDescriptor : public NodeDescriptor
{
public:
    AudioNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface,
                        int32_t maxParentLevel, int32_t model, const ImplementationID& implementationID,
                        GUID nodeImplGUID, GUID avDeviceImplGUID, bool backwardCompatible,
                        uint32_t revisionGranularity);
    explicit AudioNodeDescriptor(const Fields& fields);
    AudioNodeDescriptor(const AudioNodeDescriptor& other);
    ~AudioNodeDescriptor() override;

    std::vector<DefaultAudioConfiguration> defaultConfigurations;
    std::vector<Utils::SmartPtr<AudioConfiguration>> configurations;
};

} // namespace Kestravion::Core

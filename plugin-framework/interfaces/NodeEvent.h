// The event that reports one function (node) of a camera: found, removed, or the core's exit request.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/interfaces/CoreEvent.h"

#include <cstdint>
#include <string>

namespace Kestravion::Utils::Threading {
class Condition;
} // namespace Kestravion::Utils::Threading

namespace Kestravion::Core {

// Codes CORE_EVENT_NODE_ADDED, CORE_EVENT_NODE_REMOVED, or CORE_EVENT_EXIT from the core. An enumerator
// fills the identifiers from the system and the rest from the node descriptor it selects (fillEvent); the
// core reads the fields directly. Copies are plain copies: a copy refers to the same completion condition
// without owning it.
class NodeEvent : public ExternalEvent
{
public:
    // Code CORE_EVENT_NODE_ADDED, node type 0, maximum parent level 2, empty texts, zero ids, model, GUID,
    // bus and device number, no completion condition.
    explicit NodeEvent(IO::EnumeratorInterface* poster);
    NodeEvent(const NodeEvent& other) = default;
    NodeEvent& operator=(const NodeEvent& other) = default;
    ~NodeEvent() override;

    int32_t nodeType = 0; // 1 depth, 2 colour, 3 audio, 4 unsupported; 0 until filled from a descriptor
    int32_t maxParentLevel = 2;
    std::string devicePath; // the device node of the function
    std::string parentPath; // the device node of the USB device it belongs to
    std::string serialNumber;
    HardwareIDs hardwareIds;
    int32_t model = 0;
    ImplementationID implementationId;
    uint8_t busNumber = 0;
    uint8_t deviceNumber = 0;
    // Signalled by the device manager once it has handled the event; not owned. Null where an event is built.
    Utils::Threading::Condition* completion = nullptr;
};

} // namespace Kestravion::Core

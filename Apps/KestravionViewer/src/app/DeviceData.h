// The viewer's item for one camera.
#pragma once

#include "app/DeviceNodeBufferData.h"

#include <Kestravion/Device.h>
#include <Kestravion/PropertyBase.h>

#include <atomic>
#include <vector>

class NodeData;

// Threads: main thread only.
class DeviceData : public DeviceNodeBufferData
{
public:
    DeviceData(const Kestravion::Device& device, std::vector<Kestravion::PropertyBase> properties)
        : DeviceNodeBufferData(DeviceKind)
        , device(device)
        , properties(std::move(properties))
    {}

    Kestravion::Device device;
    // The device type's properties in declaration order, taken once; the device panel's editors.
    const std::vector<Kestravion::PropertyBase> properties;
    // In arrival order (the tree's rows); not counted references.
    std::vector<NodeData*> nodes;
    bool registered = false;
    // Set on the main thread, read by a workspace restore job on the working thread.
    std::atomic<bool> controlled{false};

protected:
    ~DeviceData() override = default;
};

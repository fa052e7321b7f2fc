// The viewer's item for one node of a camera, and the base of the per-kind node items.
#pragma once

#include "app/BufferType.h"
#include "app/DeviceNodeBufferData.h"

#include <Kestravion/Node.h>
#include <Kestravion/PropertyBase.h>

#include <atomic>
#include <map>
#include <vector>

class BufferData;

// Used as is for an unsupported node.
// Threads: created, linked and flagged on the main thread. The library's event thread counts events and
// marks samples (the atomics) and reads the buffers; the working thread clears hasSamples.
class NodeData : public DeviceNodeBufferData
{
public:
    // Image pixels, inclusive; right below left or bottom below top means none.
    struct Roi
    {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;

        bool isValid() const { return right >= left && bottom >= top; }
    };

    NodeData(const Kestravion::Node& node, DeviceData* deviceData,
             std::vector<Kestravion::PropertyBase> properties);

    void incrementUseCount() override;
    void decrementUseCount() override;
    void resetRoi() { roi = Roi(); }

    // Appends a buffer the node holds one reference to, and indexes it by type.
    void addBuffer(BufferData* buffer);
    // The node's buffer of that type, or null.
    BufferData* findBuffer(BufferType type) const;

    Kestravion::Node node;
    DeviceData* deviceData;
    std::vector<Kestravion::PropertyBase> properties;
    std::vector<BufferData*> buffers;
    std::map<BufferType, unsigned int> bufferIndexByType;
    int subscriberCount = 0;
    std::atomic<int> eventCount = 0;
    // Events a second, written by the main window's rate timer.
    float eventRate = 0.0F;
    bool registered = false;
    bool controlled = false;
    std::atomic<bool> hasSamples = false;
    Roi roi;

protected:
    ~NodeData() override;
};

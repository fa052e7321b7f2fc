// The viewer's item for one displayable stream of a node: double-buffered sample storage and textures.
#pragma once

#include "app/BufferType.h"
#include "app/DeviceNodeBufferData.h"
#include "render/Texture.h"

#include "foundation/threads/Mutex.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class BufferSubWindow;
class DepthPalette;
class NodeData;

// The sample handler writes slot writeSlot while the display reads slot 1 - writeSlot.
// Threads: created and linked on the main thread. The library's event thread fills the write slot without a
// lock and flips writeSlot only with the mutex held (for a depth node also the session's statistics lock);
// the display reads the other slot with the mutex held. The counters and marks the two share are atomic.
class BufferData : public DeviceNodeBufferData
{
public:
    struct Slot
    {
        Slot(std::size_t size);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        bool resizePending = true;
        // 32-byte aligned; as many bytes as the buffer type's slot size.
        unsigned char* data;
        const std::size_t size;
        int width = 0;
        int height = 0;
        std::int64_t timeOfArrival = 0;
        std::int64_t timeOfCapture = 0;
        std::int64_t timeOfEvent = 0;
        int droppedSamples = 0;
        int totalDroppedSamples = 0;
        Texture texture;
        // Whether the texture shows this slot's data: a depth buffer's picture is made only while it is
        // displayed, and again when a window opens on a slot stored without one.
        bool textureCurrent = false;
    };

    BufferData(NodeData* nodeData, BufferType type);

    QString getTypeName() const { return bufferTypeName(type); }
    QString getEnablePropertyName() const { return bufferEnablePropertyName(type); }

    Slot& writingSlot() { return m_slots[static_cast<std::size_t>(writeSlot.load())]; }
    Slot& displayedSlot() { return m_slots[static_cast<std::size_t>(1 - writeSlot.load())]; }
    Slot& slot(int index) { return m_slots[static_cast<std::size_t>(index & 1)]; }
    // The caller holds the mutex.
    void flipWriteSlot() { writeSlot.store(1 - writeSlot.load()); }
    // Colours the slot's texture from its data (width x height values) by the depth buffer type's
    // conversion; range is the node's, confidence (may be null) darkens a Combined view. A type without a
    // picture of its own (vertices, UV) only marks the texture current. The caller owns the slot: the event
    // thread its write slot, another thread the displayed slot while no flip can happen.
    void convertTexture(Slot& slot, const DepthPalette& palette, float range,
                        const std::uint16_t* confidence);

    NodeData* nodeData;
    const BufferType type;
    BufferSubWindow* subWindow = nullptr;
    std::atomic<bool> noData = false;
    // Whether a sub-window shows the buffer (set by the session on the main thread): the sample handler
    // converts textures only for displayed buffers.
    std::atomic<bool> displayed = false;
    std::atomic<int> writeSlot = 0;
    std::atomic<int> frameCount = 0;
    std::atomic<int> paintCount = 0;
    bool closedByProperty = false;
    bool recordSelected = false;
    // Guards the flip of writeSlot against the display's reading of the other slot.
    Kestravion::Utils::Threading::Mutex mutex;

protected:
    ~BufferData() override = default;

private:
    std::array<Slot, 2> m_slots;
};

// Fuzz target: the MDI area's drop decoder over arbitrary drag data, from the device tree, another widget or
// another application; it returns a live buffer of the session exactly when the tree's drag carried that
// buffer's address, and never follows a value it was given.
#include "app/BufferData.h"
#include "app/BufferDropDecoder.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"
#include "panels/DeviceTreeSession.h"

#include <QByteArray>
#include <QMimeData>
#include <QObject>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The item lists of the tree's interface and nothing else: the decoder reads only them.
class ListSession : public DeviceTreeSession
{
public:
    unsigned int getDeviceCount() override { return static_cast<unsigned int>(m_devices.size()); }
    DeviceData* getDevice(int row) override { return m_devices[static_cast<std::size_t>(row)]; }
    void appendDevice(DeviceData* device) override
    {
        device->listIndex = static_cast<int>(m_devices.size());
        m_devices.push_back(device);
    }
    void appendNode(NodeData* node) override { node->deviceData->nodes.push_back(node); }
    void removeDevice(DeviceData* device) override
    {
        m_devices.erase(std::find(m_devices.begin(), m_devices.end(), device));
        device->unref();
    }
    void removeNode(NodeData* node) override
    {
        std::vector<NodeData*>& nodes = node->deviceData->nodes;
        nodes.erase(std::find(nodes.begin(), nodes.end(), node));
        node->deviceData = nullptr;
        node->unref();
    }
    void registerNode(NodeData*, bool) override {}
    void requestNodeControl(NodeData*, bool) override {}
    void registerDevice(DeviceData*, bool) override {}
    void requestDeviceControl(DeviceData*, bool) override {}
    void updateNodeBufferWindows(NodeData*) override {}
    void setSelectedItem(DeviceNodeBufferData*) override {}
    KestravionViewer* getMainWindow() override { return nullptr; }
    void showNothing() override {}
    void showNode(NodeData*) override {}
    void showDevice(DeviceData*) override {}

private:
    std::vector<DeviceData*> m_devices;
};

// One camera with two nodes and their buffers, kept for the whole run, and every item's address.
struct LiveItems
{
    LiveItems()
    {
        auto* device =
                RefCounted::create<DeviceData>(Kestravion::Device(), std::vector<Kestravion::PropertyBase>());
        session.appendDevice(device);
        addresses.push_back(device);
        for (const std::vector<BufferType>& types :
             {std::vector<BufferType>{BufferType::Phase, BufferType::Depth},
              std::vector<BufferType>{BufferType::Audio}}) {
            auto* node = RefCounted::create<NodeData>(Kestravion::Node(), device,
                                                      std::vector<Kestravion::PropertyBase>());
            for (BufferType type : types) {
                auto* buffer = RefCounted::create<BufferData>(node, type);
                node->addBuffer(buffer);
                buffers.push_back(buffer);
                addresses.push_back(buffer);
            }
            session.appendNode(node);
            addresses.push_back(node);
        }
    }

    // The session's lists hold the first references; taking the items off them frees everything.
    ~LiveItems()
    {
        DeviceData* device = session.getDevice(0);
        while (!device->nodes.empty())
            session.removeNode(device->nodes.back());
        session.removeDevice(device);
    }

    ListSession session;
    QObject tree;
    QObject elsewhere;
    std::vector<const void*> addresses;
    std::vector<BufferData*> buffers;
};

LiveItems& liveItems()
{
    static LiveItems items;
    return items;
}

} // namespace

// Byte 0 chooses the source (bits 0-1: the tree, another object, none), whether the drag's first eight
// bytes become a live item's address (bit 2; byte 1 picks the item, byte 2 adds a signed offset) and
// whether the data comes under another MIME type (bit 3); the rest is the drag data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LiveItems& items = liveItems();
    if (size < 3)
        return 0;
    const std::uint8_t mode = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 3), static_cast<int>(size - 3));
    if ((mode & 4) != 0) {
        const auto* item = static_cast<const char*>(items.addresses[data[1] % items.addresses.size()]);
        const auto value = static_cast<qint64>(reinterpret_cast<std::intptr_t>(item) +
                                               static_cast<std::int8_t>(data[2]));
        if (bytes.size() < 8)
            bytes.resize(8);
        qToBigEndian(value, bytes.data());
    }
    const QObject* sources[] = {&items.tree, &items.elsewhere, nullptr, &items.tree};
    const QObject* source = sources[mode & 3];
    const bool ownType = (mode & 8) == 0;
    QMimeData mime;
    mime.setData(ownType ? "application/x-qabstractitemmodeldatalist" : "text/plain", bytes);

    BufferData* found = decodeBufferDrop(&mime, source, &items.tree, items.session);

    BufferData* expected = nullptr;
    if (source == &items.tree && ownType && bytes.size() >= 8) {
        const auto value = qFromBigEndian<qint64>(bytes.constData());
        for (BufferData* buffer : items.buffers)
            if (static_cast<qint64>(reinterpret_cast<std::intptr_t>(buffer)) == value)
                expected = buffer;
    }
    if (found != expected)
        std::abort();
    return 0;
}

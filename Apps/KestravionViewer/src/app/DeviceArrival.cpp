// The viewer's items for arriving cameras and nodes.
#include "app/DeviceArrival.h"

#include "app/AudioNodeData.h"
#include "app/BufferData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/Preferences.h"
#include "panels/DeviceTreeModel.h"
#include "panels/DeviceTreeSession.h"
#include "panels/DeviceTreeView.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Type.h>
#include <Kestravion/UnsupportedNode.h>

#include <memory>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::ZQ_LOG_ERROR;
using Kestravion::Utils::ZQ_LOG_INFO;
using Kestravion::Utils::ZQ_LOG_WARNING;

namespace {

// The maps a depth node may offer, in the order of its rows.
constexpr BufferType depthBufferTypes[] = {
        BufferType::Phase,
        BufferType::Confidence,
        BufferType::Depth,
        BufferType::DepthFloatingPoint,
        BufferType::Vertices,
        BufferType::VerticesFloatingPoint,
        BufferType::Uv,
        BufferType::DepthSigma,
        BufferType::ConfidenceSigma,
};

// What the library reports of a node kind's configurations; a refusal (InvalidOperationException) leaves
// the current one null or the list empty, with a warning.
template <typename Handle>
struct Configurations
{
    using Configuration = typename Handle::Configuration;

    // The two queries have separate try blocks, so a refused current configuration does not stop
    // the list from being read. Any other exception leaves the constructor and ends the building
    // of the node's item.
    Configurations(Handle handle, const char* listWarning)
    {
        try {
            current = std::make_unique<Configuration>(handle.getConfiguration());
        } catch (const Kestravion::InvalidOperationException&) {
            writeLog(ZQ_LOG_WARNING, "Unable to get current configuration");
        }
        try {
            *list = handle.getConfigurations();
        } catch (const Kestravion::InvalidOperationException&) {
            writeLog(ZQ_LOG_WARNING, listWarning);
        }
    }

    std::unique_ptr<Configuration> current;
    // Created before the constructor body runs, so the assignment through *list has a vector to
    // write to, and a refusal leaves it empty rather than null.
    std::unique_ptr<std::vector<Configuration>> list = std::make_unique<std::vector<Configuration>>();
};

void addBuffer(NodeData* node, BufferType type)
{
    node->addBuffer(RefCounted::create<BufferData>(node, type));
}

// A colour or audio node's item with its one buffer.
template <typename Item, typename Handle>
NodeData* createStreamItem(const Kestravion::Node& node, DeviceData* deviceData,
                           const std::vector<Kestravion::PropertyBase>& properties, const char* listWarning,
                           BufferType bufferType)
{
    // The configurations are read before the item exists, so an exception from these queries
    // leaves no item behind.
    Configurations<Handle> configurations(node.as<Handle>(), listWarning);
    NodeData* item = RefCounted::create<Item>(node, deviceData, properties, std::move(configurations.list),
                                              std::move(configurations.current));
    addBuffer(item, bufferType);
    return item;
}

// Decides whether a depth map gets a row: the node must list the property by that name and must
// not report it read-only. The first match settles it, and a name that is not listed gives false.
bool hasWritableProperty(const std::vector<Kestravion::PropertyBase>& properties, const QString& name,
                         const Kestravion::DepthNode& depth)
{
    for (const Kestravion::PropertyBase& property : properties)
        if (QString::fromStdString(property.name()) == name)
            return !property.isReadOnly(Kestravion::Interface(depth));
    return false;
}

} // namespace

DeviceArrival::DeviceArrival(DeviceTreeSession& session, DeviceTreeModel& model, DeviceTreeView& view)
    : m_session(session)
    , m_model(model)
    , m_view(view)
{}

// Appends the camera as a top-level row. A library exception while its properties are read passes
// to the caller, before an item exists or the tree has changed.
void DeviceArrival::addDevice(const Kestravion::Device& device)
{
    auto* item = RefCounted::create<DeviceData>(device, device.getType().getProperties());
    // The count before the insertion is the new row: with two cameras present, the third gets row
    // 2.
    const int row = static_cast<int>(m_session.getDeviceCount());
    item->listIndex = row;
    m_model.insertItem(row, item, QModelIndex());
    // Expanding comes after the insertion because the model has no index for the row until then.
    if (Preferences::getAutoExpandDevices())
        m_view.expand(m_model.index(item->listIndex, 0));
}

// Adds the node under its camera and returns the item, or null when its kind is disabled, its
// camera is not in the session, its type is unknown or the library throws. An unsupported node is
// not a failure: it gets an item too.
NodeData* DeviceArrival::onNodeConnected(const Kestravion::Device& device, const Kestravion::Node& node)
{
    try {
        // Checked before any item is built, so a disabled kind leaves nothing in the tree. Nodes
        // of other kinds have no such switch.
        if ((node.is<Kestravion::AudioNode>() && KestravionSession::isDisableAudio()) ||
            (node.is<Kestravion::ColorNode>() && KestravionSession::isDisableColor()) ||
            (node.is<Kestravion::DepthNode>() && KestravionSession::isDisableDepth())) {
            writeLog(ZQ_LOG_INFO, "A % was disabled", node.getType().name());
            return nullptr;
        }
        // The search stops at the first camera whose handle equals the reported one. The camera
        // must already have been added through addDevice, otherwise the node is dropped with an
        // error.
        DeviceData* deviceData = nullptr;
        for (unsigned int row = 0; row < m_session.getDeviceCount() && !deviceData; ++row)
            if (m_session.getDevice(static_cast<int>(row))->device == device)
                deviceData = m_session.getDevice(static_cast<int>(row));
        if (!deviceData) {
            writeLog(ZQ_LOG_ERROR, "No corresponding device found");
            return nullptr;
        }
        NodeData* item = buildNode(node, deviceData);
        if (!item)
            return nullptr;
        // Taken before the insertion, so the node goes behind its siblings: the first node of a
        // camera gets index 0, the next 1.
        item->listIndex = static_cast<int>(deviceData->nodes.size());
        // A node that arrives while its camera is already controlled starts out with the same
        // state.
        item->controlled = deviceData->controlled;
        // The parent is found through the camera's stored listIndex, which must therefore match
        // its row in the tree, or the node would land under another camera.
        const QModelIndex parent = m_model.index(deviceData->listIndex, 0);
        m_model.insertItem(item->listIndex, item, parent);
        if (Preferences::getAutoExpandNodes())
            m_view.expand(m_model.index(item->listIndex, 0, parent));
        return item;
    } catch (const Kestravion::Exception& exception) {
        // Catches library exceptions from the type checks, from buildNode and from the insertion,
        // so that one failing node does not disturb the caller; exceptions of other types pass on.
        writeLog(ZQ_LOG_WARNING, "Could not add node : % ", exception.getMessage());
        return nullptr;
    }
}

// Builds the item that matches the node's kind, with its buffers, but does not put it in the tree;
// onNodeConnected does that. Null means the kind is unknown.
NodeData* DeviceArrival::buildNode(const Kestravion::Node& node, DeviceData* deviceData)
{
    std::vector<Kestravion::PropertyBase> properties = node.getType().getProperties();
    NodeData* item = nullptr;
    // An item is released again when the library fails before it is in the tree.
    try {
        if (node.is<Kestravion::DepthNode>()) {
            Kestravion::DepthNode depth = node.as<Kestravion::DepthNode>();
            Configurations<Kestravion::DepthNode> configurations(
                    depth, "Unable to get available depth node configurations");
            // Read before the item is created, so a failure here finds item still null in the
            // handler below.
            const float range = depth.getRange();
            item = RefCounted::create<DepthNodeData>(node, deviceData, properties,
                                                     std::move(configurations.list),
                                                     std::move(configurations.current), range);
            // A map gets a row only if its enabling property can be written. Depth Floating Point
            // and Depth Sigma depend on the same property, so a node offers both or neither. By
            // now item is set, so a library failure during these checks releases it.
            for (BufferType type : depthBufferTypes)
                if (hasWritableProperty(properties, bufferEnablePropertyName(type), depth))
                    addBuffer(item, type);
        } else if (node.is<Kestravion::ColorNode>()) {
            item = createStreamItem<ColorNodeData, Kestravion::ColorNode>(
                    node, deviceData, properties, "Unable to get available color node configurations",
                    BufferType::Color);
        } else if (node.is<Kestravion::AudioNode>()) {
            item = createStreamItem<AudioNodeData, Kestravion::AudioNode>(
                    node, deviceData, properties, "Unable to get available audio node configurations",
                    BufferType::Audio);
        } else if (node.is<Kestravion::UnsupportedNode>()) {
            writeLog(ZQ_LOG_WARNING, "Unsupported Node reason: %",
                     node.as<Kestravion::UnsupportedNode>().getReason());
            // A plain item without buffers: the node shows in the tree with its properties but has
            // no stream to open.
            item = RefCounted::create<NodeData>(node, deviceData, properties);
        } else {
            writeLog(ZQ_LOG_ERROR, "unknown node type");
        }
    } catch (...) {
        if (item)
            item->unref();
        // Passed on after the clean-up, so that onNodeConnected can log a library exception and
        // return null.
        throw;
    }
    return item;
}
